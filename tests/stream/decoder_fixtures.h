#pragma once
// Small builders and line helpers shared by the decoder tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "session/session.h"
#include "stream/details.h"
#include "stream/sector.h"
#include "support/fixture_bytes.h"
#include "support/pack_builder.h"
#include "support/scripted_shell.h"

namespace quillon::test {

using Lines = std::vector<std::string>;

inline void put_bytes(Record& r, std::size_t at, const std::vector<std::uint8_t>& b) {
  for (std::size_t i = 0; i < b.size() && at + i < r.size(); ++i) r[at + i] = b[i];
}

// A navigation pack: system header, PCI packet with length L at 42, the DSI
// packet header at 44 + L when it fits. P and S offsets as the pack names them.
struct NavPack {
  explicit NavPack(std::uint16_t pci_length = 980) : dsi(44 + std::size_t{pci_length}) {
    r = PackBuilder().scr(1000, 0).system_header().build();
    put_be32(r, 38, 0x000001BF);
    put_be16(r, 42, pci_length);
    r[44] = 0;
    if (dsi + 7 <= r.size()) {
      put_be32(r, dsi, 0x000001BF);
      put_be16(r, dsi + 4, 1018);
      r[dsi + 6] = 1;
    }
  }
  std::size_t p(std::size_t off) const { return 45 + off; }
  std::size_t s(std::size_t off) const { return dsi + 7 + off; }
  Record r{};
  std::size_t dsi;
};

// Runs the decoder of sector type t over rec as the details view does after
// its title lines, with the session's kept stream id set first.
inline Lines decode(const Record& rec, std::uint32_t t, std::uint32_t kept_id = 0,
                    std::uint64_t address = 0) {
  ScriptedShell shell;
  Session s(shell, SessionConfig{});
  s.stream.last_stream_id = kept_id;
  show_record_details(s, rec, address, t);
  return s.app.listing.lines();
}

// Index of the first line equal to text, or -1.
inline int index_of(const Lines& lines, const std::string& text) {
  auto it = std::find(lines.begin(), lines.end(), text);
  return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}
// Index of the first line that starts with prefix, or -1.
inline int index_starting(const Lines& lines, const std::string& prefix, int from = 0) {
  for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  return -1;
}
inline int count_containing(const Lines& lines, const std::string& part) {
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(part) != std::string::npos;
  }));
}
// The lines from the first one equal to title up to (not including) the next blank line.
inline Lines block_after(const Lines& lines, const std::string& title) {
  Lines out;
  int i = index_of(lines, title);
  if (i < 0) return out;
  for (std::size_t k = static_cast<std::size_t>(i) + 1; k < lines.size() && lines[k] != " "; ++k)
    out.push_back(lines[k]);
  return out;
}

// Decodes the record twice, once with what lies after it in memory all 0x00
// and once all 0xFF with sync-like bytes: the lines must not differ, or a
// decoder has read past the end of the span it was given.
inline void expect_reads_only_the_record(const Record& rec, std::uint32_t t,
                                         std::uint32_t kept_id) {
  std::vector<std::uint8_t> a(rec.begin(), rec.end()), b(rec.begin(), rec.end());
  a.resize(rec.size() + 4096, 0x00);
  b.resize(rec.size() + 4096, 0xFF);
  for (std::size_t i = rec.size(); i + 1 < b.size(); i += 7) b[i + 1] = 0xFB;
  auto run = [&](const std::vector<std::uint8_t>& buf) {
    ScriptedShell shell;
    Session s(shell, SessionConfig{});
    s.stream.last_stream_id = kept_id;
    show_record_details(s, Bytes(buf.data(), rec.size()), 0, t);
    return s.app.listing.lines();
  };
  EXPECT_EQ(run(a), run(b)) << "sector type " << t;
}

}  // namespace quillon::test
