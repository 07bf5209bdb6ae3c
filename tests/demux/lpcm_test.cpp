// DVD LPCM groups to little-endian WAV samples.
#include "demux/lpcm.h"

#include <gtest/gtest.h>

#include "demux/demux_fixture.h"
#include "demux/extract_output.h"

namespace quillon::test {
namespace {

// Builds a DVD group from whole samples (interleaved by channel), as the packs carry it.
ByteVec dvd_group(const std::vector<std::int32_t>& samples, unsigned bits) {
  ByteVec g;
  if (bits == 24 && samples.size() > 4) {
    // More than two channels: runs of four samples, high words then low bytes
    // (the layout ffmpeg's pcm_dvd writes for a 6-channel stream).
    for (std::size_t k = 0; k < samples.size(); k += 4) {
      for (std::size_t j = k; j < k + 4; ++j) {
        std::uint32_t u = static_cast<std::uint32_t>(samples[j]);
        g.push_back(static_cast<std::uint8_t>(u >> 16));
        g.push_back(static_cast<std::uint8_t>(u >> 8));
      }
      for (std::size_t j = k; j < k + 4; ++j) g.push_back(static_cast<std::uint8_t>(samples[j]));
    }
    return g;
  }
  for (std::int32_t v : samples) {
    std::uint32_t u = static_cast<std::uint32_t>(v);
    std::uint32_t hi = bits == 24 ? u >> 8 : u >> 4;
    g.push_back(static_cast<std::uint8_t>(hi >> 8));
    g.push_back(static_cast<std::uint8_t>(hi));
  }
  if (bits == 24) {
    for (std::int32_t v : samples) g.push_back(static_cast<std::uint8_t>(v));
  } else {
    for (std::size_t k = 0; k < samples.size(); k += 2)
      g.push_back(static_cast<std::uint8_t>((samples[k] & 0xF) << 4 | (samples[k + 1] & 0xF)));
  }
  return g;
}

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

TEST(Lpcm, GroupConversion) {
  struct Case {
    unsigned bits, channels;
    std::vector<std::int32_t> samples;  // 2 per channel, channel-interleaved
  };
  const Case cases[] = {
      {24, 2, {0x123456, -0x000102, 0x7FFFFF, -0x800000}},
      {24, 1, {0x0A0B0C, 0x010203}},
      {20, 2, {0x12345, -0x00001, 0x7FFFF, -0x80000}},
      {20, 1, {0x54321, 0x0000F}},
      {24, 6, {1, 2, 3, 4, 5, 6, 0x100000, 0x200000, 0x300000, 0x400000, 0x500000, 0x600000}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> masked;
    for (std::int32_t v : c.samples) masked.push_back(v & (c.bits == 24 ? 0xFFFFFF : 0xFFFFF));
    ByteVec in = dvd_group(masked, c.bits);
    ASSERT_EQ(in.size(), lpcm_group_bytes(c.bits, c.channels));
    ByteVec out(wav_group_bytes(c.channels));
    convert_lpcm_group(in.data(), out.data(), c.bits, c.channels);
    EXPECT_TRUE(same_bytes(wav_samples(masked, c.bits), out)) << c.bits << " bits " << c.channels;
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
  for (Case c : {Case{16, 2}, Case{24, 2}, Case{20, 2}, Case{24, 1}}) {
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
