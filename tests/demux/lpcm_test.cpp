// DVD LPCM groups to little-endian WAV samples.
#include "demux/lpcm.h"

#include <gtest/gtest.h>

#include "demux/demux_fixture.h"
#include "demux/extract_output.h"

namespace quillon::test {
namespace {

// The WAV bytes of whole samples: 3 bytes each, little-endian, 20-bit ones shifted up.
ByteVec wav_samples(const std::vector<std::int32_t>& samples, unsigned bits) {
  ByteVec w;
  for (std::int32_t v : samples) {
    std::uint32_t u = static_cast<std::uint32_t>(v) << (bits == 20 ? 4 : 0);
    w.push_back(static_cast<std::uint8_t>(u));
    w.push_back(static_cast<std::uint8_t>(u >> 8));
    w.push_back(static_cast<std::uint8_t>(u >> 16));
  }
  return w;
}

// Four frames of every depth and channel count (whole groups for any count) in
// the layout ffmpeg reads (lpcm_layout_test checks the builder against ffmpeg).
TEST(Lpcm, GroupConversion) {
  for (unsigned bits : {20u, 24u}) {
    for (unsigned channels = 1; channels <= 8; ++channels) {
      std::vector<std::int32_t> samples;
      for (unsigned f = 0; f < 4; ++f)
        for (unsigned c = 0; c < channels; ++c) {
          std::int32_t v = static_cast<std::int32_t>(0x12345u * (c + 1) + 0x0F0F1u * f);
          if (c % 2) v = -v;
          samples.push_back(v & (bits == 24 ? 0xFFFFFF : 0xFFFFF));
        }
      ByteVec in = lpcm_layout(samples, bits, channels);
      const std::size_t in_group = lpcm_group_bytes(bits, channels);
      const std::size_t out_group = wav_group_bytes(channels);
      ASSERT_EQ(in.size() % in_group, 0u) << bits << " bits " << channels;
      ByteVec out(in.size() / in_group * out_group);
      for (std::size_t g = 0; g * in_group < in.size(); ++g)
        convert_lpcm_group(in.data() + g * in_group, out.data() + g * out_group, bits, channels);
      EXPECT_TRUE(same_bytes(wav_samples(samples, bits), out)) << bits << " bits " << channels;
    }
  }
}

TEST(Lpcm, PairSwapLeavesAnOddLastByte) {
  ByteVec v = {1, 2, 3, 4, 5};
  swap_byte_pairs(v);
  EXPECT_EQ(v, (ByteVec{2, 1, 4, 3, 5}));
}

// Feeding a stream in pieces cut anywhere gives the same WAV bytes as feeding it whole.
TEST(Lpcm, PiecesCutMidSampleAndMidGroup) {
  TempDir dir;
  struct Case {
    unsigned bits, channels;
  };
  for (Case c : {Case{16, 2}, Case{24, 2}, Case{20, 2}, Case{24, 1}, Case{20, 6}, Case{24, 5},
                 Case{20, 8}}) {
    ByteVec stream = pattern(lpcm_group_bytes(c.bits, c.channels) * 120, 11);
    auto run = [&](const std::vector<std::size_t>& cuts, const std::string& name) {
      ExtractOutput out;
      EXPECT_TRUE(out.open(dir.file(name), OutputPolicy{}, nullptr));
      LpcmConverter conv;
      conv.set_format(c.bits, c.channels);
      ByteVec copy = stream;
      std::size_t from = 0;
      for (std::size_t cut : cuts) {
        EXPECT_TRUE(conv.feed(std::span<std::uint8_t>(copy.data() + from, cut - from), out));
        from = cut;
      }
      EXPECT_TRUE(conv.feed(std::span<std::uint8_t>(copy.data() + from, copy.size() - from), out));
      EXPECT_EQ(out.close(true), ExtractOutput::Ending::complete);
      EXPECT_EQ(conv.bytes_written(), read_bytes(dir.file(name)).size());
      return read_bytes(dir.file(name));
    };
    ByteVec whole = run({}, "whole");
    ByteVec cut = run({1, 7, 8, 33, 101, 102, 203}, "cut");
    EXPECT_TRUE(same_bytes(whole, cut)) << c.bits << " bits";
    std::size_t groups = stream.size() / lpcm_group_bytes(c.bits, c.channels);
    EXPECT_EQ(whole.size(), c.bits == 16 ? stream.size() : groups * wav_group_bytes(c.channels));
    if (c.bits == 16) {
      EXPECT_EQ(whole[0], stream[1]);
      EXPECT_EQ(whole[1], stream[0]);
    }
  }
}

}  // namespace
}  // namespace quillon::test
