// Discs as ffmpeg and dvdauthor make them, in the shapes users bring: 6-channel
// LPCM of 16 and 24 bits, DTS, a title split over two VOBs, a copy with a zeroed
// record, and a plain `ffmpeg -f vob` stream. Every pack lists as legal, and the
// extracted streams equal what ffmpeg demuxes (or decodes) from the same input.
#include <gtest/gtest.h>

#include <filesystem>

#include "demux/demux_fixture.h"
#include "support/built_disc.h"
#include "support/temp_dir.h"

namespace quillon::test {
namespace {

std::string q(const std::string& s) {
  return "'" + s + "'";
}

bool have(const char* tool) {
  return run_command(std::string("command -v ") + tool).status == 0;
}

struct DiscCase {
  const char* options;
  std::vector<const char*> vobs;  // the title's files, in order, under the disc directory
  std::vector<const char*> outputs;
  std::uint64_t zero_record = UINT64_MAX;
};

std::string case_name(const ::testing::TestParamInfo<DiscCase>& info) {
  std::string n;
  for (const char* c = info.param.options; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
  return n;
}

class GeneratorDisc : public ::testing::TestWithParam<DiscCase> {};

TEST_P(GeneratorDisc, ListsLegalAndExtractsWhatFfmpegDemuxes) {
  for (const char* t : {"ffmpeg", "dvdauthor", "spumux"})
    if (!have(t)) GTEST_SKIP() << t << " is not installed (tools/bootstrap installs it)";
  const DiscCase& c = GetParam();
  BuiltDisc made = built_disc(c.options);
  ASSERT_EQ(made.error, "");
  TempDir dir;
  std::string inputs;
  ByteVec joined;
  for (const char* v : c.vobs) {
    std::string path = made.dir + "/" + v;
    inputs += " " + q(path);
    ByteVec b = read_bytes(path);
    ASSERT_GT(b.size(), 0u) << path;
    joined.insert(joined.end(), b.begin(), b.end());

    // Every pack of the file is legal (the zeroed record of a damaged copy aside).
    CommandResult l = run_command(std::string(QUILLON_BINARY) + " list --all " + q(path));
    ASSERT_EQ(l.status, 0) << l.err;
    std::size_t illegal = 0, line_start = 0;
    for (std::size_t at = l.out.find("Illegal"); at != std::string::npos;
         at = l.out.find("Illegal", at + 1)) {
      ++illegal;
      line_start = l.out.rfind('\n', at);
      line_start = line_start == std::string::npos ? 0 : line_start + 1;
    }
    if (c.zero_record != UINT64_MAX && std::string(v).find("_1.VOB") != std::string::npos) {
      EXPECT_EQ(illegal, 1u) << v;
      EXPECT_EQ(std::stoull(l.out.substr(line_start, l.out.find(' ', line_start) - line_start)),
                c.zero_record);
    } else {
      EXPECT_EQ(illegal, 0u) << v << ": "
                             << l.out.substr(line_start, l.out.find('\n', line_start) - line_start);
    }
  }
  std::string all = dir.file("joined.VOB");
  write_bytes(all, joined);

  std::string out = dir.file("out");
  CommandResult r = run_command(std::string(QUILLON_BINARY) + " extract" + inputs +
                                " --audio --video -d " + q(out));
  ASSERT_EQ(r.status, 0) << r.err;
  if (c.zero_record != UINT64_MAX)
    EXPECT_NE(r.err.find("Passed over 1 records of zero bytes (sectors the copy could not read), "
                         "the first at record " +
                         std::to_string(c.zero_record)),
              std::string::npos)
        << r.err;
  else
    EXPECT_EQ(r.err, "");

  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(out))
    files.push_back(e.path().filename());
  std::sort(files.begin(), files.end());
  std::vector<std::string> expected(c.outputs.begin(), c.outputs.end());
  EXPECT_EQ(files, expected);

  for (const std::string& f : files) {
    std::string ext = f.substr(f.size() - 3);
    std::string ff = dir.file("ff." + ext);
    std::string map;
    if (ext == "AC3") map = "-map 0:i:0x80 -c copy -f ac3";
    if (ext == "MPA") map = "-map 0:i:0x1c0 -c copy -f mp2";
    if (ext == "DTS") map = "-map 0:i:0x88 -c copy -f dts";
    if (ext == "M2V") map = "-map 0:i:0x1e0 -c copy -f mpeg2video";
    bool wav = ext == "WAV";
    if (wav) {
      ByteVec w = read_bytes(out + "/" + f);
      map = std::string("-map 0:i:0xa0 -c:a ") + (le16(w, 34) == 24 ? "pcm_s24le" : "pcm_s16le") +
            " -f wav";
    }
    ASSERT_FALSE(map.empty()) << f;
    CommandResult fr =
        run_command("ffmpeg -nostdin -loglevel error -y -i " + q(all) + " " + map + " " + q(ff));
    ASSERT_EQ(fr.status, 0) << fr.err;
    ByteVec ours = wav ? wav_data(out + "/" + f) : read_bytes(out + "/" + f);
    ByteVec theirs = wav ? wav_data(ff) : read_bytes(ff);
    EXPECT_GT(ours.size(), 10000u) << f;
    EXPECT_TRUE(same_bytes(theirs, ours)) << c.options << " " << f;
    if (wav) {
      ByteVec w = read_bytes(out + "/" + f);
      EXPECT_EQ(le32(w, 40), ours.size()) << f;
      EXPECT_EQ(le16(w, 22), 6) << f;  // 6 channels
    }
  }
}

const std::vector<const char*> kTitle = {"VIDEO_TS/VTS_01_1.VOB"};
const std::vector<const char*> kAc3MpaVideo = {"audio00.AC3", "audio00.MPA", "video.M2V"};

INSTANTIATE_TEST_SUITE_P(
    Shapes, GeneratorDisc,
    ::testing::Values(
        DiscCase{
            "--lpcm --6ch", kTitle, {"audio00.AC3", "audio00.MPA", "audio00.WAV", "video.M2V"}},
        DiscCase{
            "--lpcm24 --6ch", kTitle, {"audio00.AC3", "audio00.MPA", "audio00.WAV", "video.M2V"}},
        DiscCase{"--dts", kTitle, {"audio00.AC3", "audio00.DTS", "audio00.MPA", "video.M2V"}},
        DiscCase{"--split", {"VIDEO_TS/VTS_01_1.VOB", "VIDEO_TS/VTS_01_2.VOB"}, kAc3MpaVideo},
        DiscCase{"--zero-record 40", kTitle, kAc3MpaVideo, 40},
        DiscCase{"--plain", {"PLAIN.VOB"}, {"audio00.AC3", "video.M2V"}}),
    case_name);

}  // namespace
}  // namespace quillon::test
