// 20- and 24-bit LPCM of one to eight channels in the layout ffmpeg's pcm_dvd
// decoder reads. ffmpeg decodes each fixture to the samples it was made of (so
// the fixture is the format, not our reading of it), and the WAV we extract
// holds the same samples.
#include <gtest/gtest.h>

#include "demux/demux_fixture.h"
#include "platform/format.h"

namespace quillon::test {
namespace {

// Sample f of channel c: distinct in every nibble, some of them negative.
std::int32_t sample(unsigned bits, unsigned f, unsigned c) {
  std::int32_t v = static_cast<std::int32_t>((c + 1) * 0x11111u + f * 0x0123u);
  if ((f + c) % 3 == 0) v = -v;
  return bits == 20 ? v % 0x80000 : v * 8 + static_cast<std::int32_t>(c);
}

// The samples as signed little-endian numbers of `width` bytes, left-justified:
// ffmpeg's s32le at 4, the WAV's 3-byte samples at 3.
ByteVec as_le(const std::vector<std::int32_t>& samples, unsigned bits, unsigned width) {
  ByteVec out;
  for (std::int32_t v : samples) {
    std::uint32_t u = static_cast<std::uint32_t>(v) << (8 * width - bits);
    for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
  }
  return out;
}

TEST(LpcmLayout, FfmpegDecodesTheFixtureAndTheWavHoldsTheSameSamples) {
  if (run_command("command -v ffmpeg").status != 0)
    GTEST_SKIP() << "ffmpeg is not installed (tools/bootstrap installs it)";
  TempDir dir;
  constexpr unsigned kFramesPerPack = 40;  // whole groups and whole ffmpeg blocks for any count
  constexpr unsigned kPacks = 3;
  for (unsigned bits : {20u, 24u}) {
    for (unsigned channels = 1; channels <= 8; ++channels) {
      SCOPED_TRACE(format("%u-bit, %u channels", bits, channels));
      std::vector<std::int32_t> all;
      std::vector<Record> packs;
      const auto format_byte =
          static_cast<std::uint8_t>((bits == 20 ? 0x40 : 0x80) | (channels - 1));
      for (unsigned p = 0; p < kPacks; ++p) {
        std::vector<std::int32_t> samples;
        for (unsigned f = p * kFramesPerPack; f < (p + 1) * kFramesPerPack; ++f)
          for (unsigned c = 0; c < channels; ++c) samples.push_back(sample(bits, f, c));
        all.insert(all.end(), samples.begin(), samples.end());
        ByteVec es = {0x01, 0x00, 0x04, 0x00, format_byte, 0x80};
        ByteVec body = lpcm_layout(samples, bits, channels);
        es.insert(es.end(), body.begin(), body.end());
        PackBuilder b;
        b.scr(3600u * p, 0).pes(0xBD).pts(90000 + 75u * p).substream(0xA0);
        packs.push_back(sized_pack(b, es, true));
      }
      std::string vob = dir.file(format("lpcm%u_%u.VOB", bits, channels));
      write_records(vob, packs);

      std::string raw = dir.file("ffmpeg.raw");
      CommandResult ff = run_command("ffmpeg -nostdin -loglevel error -y -i '" + vob +
                                     "' -map 0:a:0 -c:a pcm_s32le -f s32le '" + raw + "'");
      ASSERT_EQ(ff.status, 0) << ff.err;
      EXPECT_TRUE(same_bytes(as_le(all, bits, 4), read_bytes(raw)));

      std::string out = dir.file(format("out%u_%u", bits, channels));
      CommandResult q = run_command(std::string(QUILLON_BINARY) + " extract '" + vob +
                                    "' --audio -d '" + out + "'");
      ASSERT_EQ(q.status, 0) << q.err;
      EXPECT_TRUE(same_bytes(as_le(all, bits, 3), wav_data(out + "/audio00.WAV")));
    }
  }
}

}  // namespace
}  // namespace quillon::test
