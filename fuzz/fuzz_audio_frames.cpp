// Arbitrary packs of coded audio through the whole-frame cutting of a title's
// part. The input is a head of 5 bytes, then packs of 7 bytes each and their
// payloads:
//   head: kind (low bits: 0 AC-3, 1 DTS, 2 MPEG audio; 4: the part has an end),
//         the part's end (4 bytes, big-endian, 90 kHz)
//   pack: flags (1: the pack has a PTS), PTS (4 bytes), payload length (2 bytes,
//         cut to the bytes left), the payload
// What comes out must be one piece of the stream as it went in, beginning at
// a frame, and nothing once the end was met.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "demux/audio_frames.h"
#include "stream/audio_headers.h"

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  if (size < 5) return 0;
  static const StreamKind kinds[] = {StreamKind::ac3, StreamKind::dts, StreamKind::mpeg_audio};
  const StreamKind kind = kinds[(data[0] & 3) % 3];
  std::optional<std::uint64_t> end;
  if (data[0] & 4) end = be32(data + 1);
  WholeFrames frames(kind);
  std::vector<std::uint8_t> in, out;
  for (std::size_t at = 5; at + 7 <= size;) {
    std::optional<std::uint64_t> pts;
    if (data[at] & 1) pts = be32(data + at + 1);
    const std::size_t n = std::min<std::size_t>(
        static_cast<std::size_t>(data[at + 5]) << 8 | data[at + 6], size - at - 7);
    const Bytes payload(data + at + 7, n);
    at += 7 + n;
    const bool ended = frames.ended();
    Bytes got = frames.take(payload, pts, end);
    if (ended && !got.empty()) fail("bytes after the end");
    if (frames.ended() && !end) fail("an end met in a part without one");
    in.insert(in.end(), payload.begin(), payload.end());
    out.insert(out.end(), got.begin(), got.end());
  }
  if (out.empty()) return 0;
  if (!audio_frame_at(kind, Bytes(out), 0)) fail("the output does not begin at a frame");
  auto piece =
      std::search(in.begin(), in.end(), std::boyer_moore_horspool_searcher(out.begin(), out.end()));
  if (piece == in.end()) fail("the output is not one piece of the input");
  return 0;
}
