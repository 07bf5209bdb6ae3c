#pragma once
// What the record and SUP fuzz targets do with one input, shared with the test
// that replays their regression corpora, so both run exactly the same calls.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/file_commands.h"
#include "platform/file.h"
#include "session/session.h"
#include "stream/decoders.h"
#include "stream/details.h"
#include "stream/record_listing.h"
#include "stream/sector.h"
#include "stream/stream_form.h"
#include "stream/sup_listing.h"
#include "support/scripted_shell.h"

namespace quillon::fuzzing {

// Arbitrary records through classification, the record line and the details
// decoders. Each decoder is forced whatever the record classifies as, so every
// decoder meets every byte pattern. With all_kinds every decoder runs (the
// corpus test); otherwise the one the input's last byte picks, which keeps an
// execution short. Returns the number of lines the forced decoders wrote.
inline std::size_t run_record_input(const std::uint8_t* data, std::size_t size,
                                    bool all_kinds = true) {
  std::array<std::uint8_t, 4096> two{};
  std::memcpy(two.data(), data, std::min(size, two.size()));
  ScriptedShell shell;
  Session s(shell, SessionConfig{});
  Bytes rec(two.data(), 2048);
  list_one_record(s.app.listing, s.stream, 0, two);
  const unsigned pick = size > 0 ? data[size - 1] % 12u : 0;
  std::size_t lines = 0;
  for (std::uint32_t t = 0; t <= 9; ++t) {
    if (!all_kinds && pick != t) continue;
    s.app.listing.clear();
    show_record_details(s, rec, 0, t);
    lines += s.app.listing.size();
  }
  // The MPEG audio lines need a kept stream id of 0xC0-0xC7, which forcing alone rarely gives.
  if (all_kinds || pick == 10) {
    s.stream.last_stream_id = 0xC0u | (two[17] & 7u);
    s.app.listing.clear();
    show_record_details(s, rec, 0, sector_mpeg_audio);
  }
  if (!all_kinds && pick != 11) return lines;

  // Short buffers too: a decoder must not assume a full record.
  Bytes part(data, std::min<std::size_t>(size, 2048));
  get_sector_type(part, s.stream);
  find_substream_id(part);
  find_picture_header(part);
  s.app.listing.clear();
  show_nav_details(s.app.listing, part);
  show_video_details(s.app.listing, part);
  show_audio_details(s.app.listing, part, 0, 0xC0);
  show_audio_details(s.app.listing, part, 0, s.stream.last_stream_id);
  show_subpicture_details(s.app.listing, part);
  show_video_es(s.app.listing, part);
  show_ac3_frame_header(s.app.listing, part);
  // The judgement of the file's first records, over the whole input as a file.
  const MemorySource file(Bytes(data, size));
  stream_form_problem(file, "input");
  return lines;
}

// An arbitrary .SUP file's bytes through the listing Open shows for them (the
// same lines list_sup_file gives for the file). Returns the number of lines listed.
inline std::size_t run_sup_input(const std::uint8_t* data, std::size_t size) {
  Listing out;
  list_sup_bytes(out, Bytes(data, size));
  return out.size();
}

// Two header lines, two sequence lines, at most 2044 commands and one closing line.
inline constexpr std::size_t kMostSupLines = 2049;

}  // namespace quillon::fuzzing
