// The audio of a part in whole frames: packs cut anywhere, the part's first pack
// beginning inside a frame, its end inside another.
#include "demux/audio_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillon {
namespace {

// AC-3 frames of 64 kbit/s at 48 kHz: 256 bytes, 32 ms (2880 ticks of 90 kHz).
constexpr std::size_t kFrame = 256;
constexpr std::uint64_t kTicks = 2880;

std::vector<std::uint8_t> ac3_frames(int count) {
  std::vector<std::uint8_t> b;
  for (int n = 0; n < count; ++n) {
    std::vector<std::uint8_t> f(kFrame, static_cast<std::uint8_t>(0x40 + n));
    f[0] = 0x0B;
    f[1] = 0x77;
    f[4] = 0x08;       // 48 kHz, frame size code 8
    f[5] = 0x08 << 3;  // bsid 8
    f[6] = 0x40;       // 2/0
    b.insert(b.end(), f.begin(), f.end());
  }
  return b;
}

struct Fed {
  std::vector<std::uint8_t> out;
  bool ended = false;
};

// The stream from byte from on, fed in packs of size bytes, each with the PTS of the
// first frame that begins in it (frame 0 at 0); end as take gets it.
Fed feed(const std::vector<std::uint8_t>& stream, std::size_t from, std::size_t size,
         std::optional<std::uint64_t> end) {
  WholeFrames w(StreamKind::ac3);
  Fed fed;
  for (std::size_t at = from; at < stream.size(); at += size) {
    const std::size_t n = std::min(size, stream.size() - at);
    std::optional<std::uint64_t> pts;
    const std::size_t first = (at + kFrame - 1) / kFrame;  // the first frame beginning here
    if (first * kFrame < at + n) pts = first * kTicks;
    Bytes got = w.take(Bytes(stream).subspan(at, n), pts, end);
    fed.out.insert(fed.out.end(), got.begin(), got.end());
  }
  fed.ended = w.ended();
  return fed;
}

TEST(WholeFrames, PassOnWholeFramesFromTheFirstToTheEnd) {
  const std::vector<std::uint8_t> stream = ac3_frames(10);
  auto frames = [&](std::size_t first, std::size_t last) {  // frames first..last-1
    return std::vector<std::uint8_t>(stream.begin() + static_cast<std::ptrdiff_t>(first * kFrame),
                                     stream.begin() + static_cast<std::ptrdiff_t>(last * kFrame));
  };
  struct Case {
    const char* what;
    std::size_t from, pack;
    std::optional<std::uint64_t> end;
    std::size_t first, last;
    bool ended;
  };
  const Case cases[] = {
      {"the whole stream, in packs of any size", 0, 100, {}, 0, 10, false},
      {"packs that cut every header", 0, 3, {}, 0, 10, false},
      {"the first pack begins inside frame 0", 57, 100, {}, 1, 10, false},
      // Frame 3 begins before the end (3.5 frames in) and is kept whole; frame 4 does not.
      {"the end inside frame 3", 0, 100, 3 * kTicks + kTicks / 2, 0, 4, true},
      {"the end at frame 4's start", 0, 2048, 4 * kTicks, 0, 4, true},
      {"both ends inside frames", 300, 77, 6 * kTicks + 1, 2, 7, true},
      // The stream stops inside its last frame: that frame is not written.
      {"a stream that stops inside a frame", 0, 100, {}, 0, 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> in = stream;
    if (std::string(c.what).find("stops inside") != std::string::npos) in.resize(in.size() - 10);
    Fed fed = feed(in, c.from, c.pack, c.end);
    const std::size_t last = in.size() < stream.size() ? c.last - 1 : c.last;
    EXPECT_EQ(fed.out, frames(c.first, last));
    EXPECT_EQ(fed.ended, c.ended);
  }
}

// A damaged stream keeps what it had once frames were found: bytes that are no
// frame are passed on as they are, and the frames after them found again.
TEST(WholeFrames, BytesThatAreNoFrameInsideTheStreamArePassedOn) {
  std::vector<std::uint8_t> stream = ac3_frames(6);
  const std::vector<std::uint8_t> junk(300, 0x55);
  stream.insert(stream.begin() + 3 * kFrame, junk.begin(), junk.end());
  WholeFrames w(StreamKind::ac3);
  std::vector<std::uint8_t> out;
  for (std::size_t at = 0; at < stream.size(); at += 500) {
    Bytes got = w.take(Bytes(stream).subspan(at, std::min<std::size_t>(500, stream.size() - at)),
                       std::nullopt, std::nullopt);
    out.insert(out.end(), got.begin(), got.end());
  }
  EXPECT_EQ(out, stream);
}

// Bytes of no format, or pieces of frames at random, in packs of any size,
// with and without times and ends: nothing is read outside the bytes (the
// sanitizer build), and a call gives back no more than its pack and what was
// held back, at most the largest frame and a pack.
TEST(WholeFrames, AnyBytesGiveWholeFramesOrNothing) {
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  const std::vector<std::uint8_t> frames = ac3_frames(40);
  for (StreamKind kind : {StreamKind::ac3, StreamKind::dts, StreamKind::mpeg_audio}) {
    for (int round = 0; round < 20; ++round) {
      std::vector<std::uint8_t> stream;
      while (stream.size() < 40000) {
        if (round % 2 == 0) {
          stream.push_back(static_cast<std::uint8_t>(next() >> 16));
        } else {
          // Pieces of real frames at random places.
          const std::size_t at = (next() >> 8) % frames.size();
          const std::size_t n = std::min<std::size_t>((next() >> 8) % 600, frames.size() - at);
          stream.insert(stream.end(), frames.begin() + static_cast<std::ptrdiff_t>(at),
                        frames.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
      }
      WholeFrames w(kind);
      for (std::size_t at = 0; at < stream.size();) {
        const std::size_t n = std::min<std::size_t>(1 + (next() >> 8) % 2100, stream.size() - at);
        Bytes got = w.take(Bytes(stream).subspan(at, n),
                           next() % 2 ? std::optional<std::uint64_t>(at) : std::nullopt,
                           next() % 8 ? std::nullopt : std::optional<std::uint64_t>(30000));
        EXPECT_LE(got.size(), n + 16384 + 2048);
        at += n;
      }
    }
  }
}

}  // namespace
}  // namespace quillon
