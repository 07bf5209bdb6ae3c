// Program streams as ffmpeg writes them (6-channel LPCM with long header
// stuffing, `-f vob` with its short system header, DTS): every pack classifies
// as legal, and the kinds found are the streams ffmpeg put in.
#include <gtest/gtest.h>

#include <map>

#include "app/file_commands.h"
#include "stream/decoder_fixtures.h"
#include "stream/details.h"
#include "stream/record_listing.h"
#include "stream/sector.h"
#include "support/pack_builder.h"
#include "support/scripted_shell.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

// One encoding to try. `audio_kind` is the sector type that has to turn up at least once in the
// result, and `name` becomes the output file name, so it has to differ between cases that share
// the directory.
struct StreamCase {
  const char* name;
  const char* ffmpeg_output_args;  // after the lavfi inputs
  std::uint32_t audio_kind;
};

// Later options override what `-target pal-dvd` sets, so each `-c:a` has to follow it or the
// target's own audio codec would be used. `-strict -2` admits ffmpeg's DTS encoder, which counts
// as experimental.
const StreamCase kCases[] = {
    {"lpcm16_6ch", "-target pal-dvd -c:a pcm_s16be -ac 6", sector_pcm},
    {"lpcm24_6ch", "-target pal-dvd -c:a pcm_dvd -sample_fmt s32 -ac 6", sector_pcm},
    {"f_vob_mp2", "-c:v mpeg2video -c:a mp2 -f vob", sector_mpeg_audio},
    {"dts", "-target pal-dvd -c:a dca -strict -2 -ac 2", sector_dts},
};

TEST(FfmpegStreams, EveryPackIsLegal) {
  if (test::run_command("command -v ffmpeg").status != 0)
    GTEST_SKIP() << "ffmpeg is not installed (tools/bootstrap installs it)";
  test::TempDir dir;
  for (const StreamCase& c : kCases) {
    std::string out = dir.file(std::string(c.name) + ".MPG");
    // Both lavfi sources are endless; `-t 1` is what ends the run, after one second or 25 video
    // frames.
    auto r = test::run_command(
        "ffmpeg -nostdin -loglevel fatal -y -f lavfi -i testsrc=size=720x576:rate=25 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 -threads 1 " +
        std::string(c.ffmpeg_output_args) + " '" + out + "'");
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    ScriptedShell shell;
    Session s(shell, SessionConfig{});
    open_path(s, out, false);
    ASSERT_TRUE(s.app.file.is_stream()) << c.name;
    // The loops below pass trivially on a file without records, so a minimum size is demanded
    // first.
    ASSERT_GT(s.app.file.record_count, 10u) << c.name;
    list_stream_records(s, 0, s.app.file.record_count);
    for (const std::string& line : s.app.listing.lines())
      EXPECT_EQ(line.find("Illegal"), std::string::npos) << c.name << ": " << line;
    std::map<std::uint32_t, int> kinds;
    // One buffer serves all records. Its size has to be kRecordSize, because the fixed-extent span
    // below is built on it.
    std::vector<std::uint8_t> rec(kRecordSize);
    for (std::uint64_t n = 0; n < s.app.file.record_count; ++n) {
      read_record(s.app.file, n, std::span<std::uint8_t, kRecordSize>(rec.data(), kRecordSize));
      ++kinds[get_sector_type(rec, s.stream)];
    }
    // `operator[]` inserts 0 for a kind that was not met, so an absent stream fails the first two
    // checks and satisfies the third.
    EXPECT_GT(kinds[sector_video], 0) << c.name;
    EXPECT_GT(kinds[c.audio_kind], 0) << c.name;
    EXPECT_EQ(kinds[sector_illegal], 0) << c.name;
  }
}

TEST(ProgramStreamNames, MpgAndMpegOpenAsStreamsAndAnEmptyFileSaysSo) {
  test::TempDir dir;
  test::Record r = test::PackBuilder().pes(0xE0).pts(9).build();
  for (const char* name : {"a.MPG", "b.mpeg", "c.m2p"}) {
    test::write_records(dir.file(name), {r, r});
    ScriptedShell shell;
    Session s(shell, SessionConfig{});
    open_path(s, dir.file(name), false);
    EXPECT_TRUE(s.app.file.is_stream()) << name;
    // Nothing here calls the lister: the two lines, one per record written, come from `open_path`
    // itself.
    EXPECT_EQ(s.app.listing.size(), 2u) << name;
    EXPECT_TRUE(shell.messages.empty()) << name;
  }
  test::write_bytes(dir.file("empty.VOB"), {});
  ScriptedShell shell;
  Session s(shell, SessionConfig{});
  open_path(s, dir.file("empty.VOB"), false);
  ASSERT_EQ(shell.messages.size(), 1u);
  EXPECT_NE(shell.messages[0].text.find("holds no records"), std::string::npos);
  // The same empty file goes through the built program, which has to report it on stderr and exit
  // with 1.
  auto cli = test::run_command(std::string(QUILLON_BINARY) + " list '" + dir.file("empty.VOB") +
                               "' --all");
  EXPECT_EQ(cli.status, 1);
  EXPECT_NE(cli.err.find("holds no records"), std::string::npos);
}

TEST(LargeFiles, RecordNumbersAndAddressesPast4GiB) {
  // A sparse file of a little over 4 GiB with one video pack at record 2^21 + 5.
  test::TempDir dir;
  const std::string path = dir.file("TITLE.M2P");
  // At 2048 bytes a record, n = 2097157 starts at 4294967296 + 10240 = 4294977536. An address cut
  // to 32 bits would come out as 10240, which is record 5.
  const std::uint64_t n = (std::uint64_t{1} << 21) + 5;
  test::Record r = test::PackBuilder().pes(0xBD).pts(9).substream(0x48).build();
  {
    // The scope ends the writer's lifetime before `open_path` opens the same path. Seeking past
    // the end and writing one record makes the file n + 1 records long.
    File f = File::create(path);
    ASSERT_TRUE(f.is_open());
    ASSERT_TRUE(f.seek(n * kRecordSize));
    ASSERT_TRUE(f.write(Bytes(r.data(), r.size())));
  }
  ScriptedShell shell;
  Session s(shell, SessionConfig{});
  open_path(s, path, false);
  EXPECT_EQ(s.app.file.record_count, n + 1);
  // The end of the range is exclusive, so this lists just record n.
  list_stream_records(s, n, n + 1);
  ASSERT_EQ(s.app.listing.size(), 1u);
  EXPECT_EQ(s.app.listing.lines()[0].rfind("2097157 Illegal", 0), 0u) << s.app.listing.lines()[0];
  // `show_details` takes no record number; it works on `current_record`, which therefore has to be
  // set first.
  s.app.file.current_record = n;
  show_details(s);
  EXPECT_EQ(s.app.listing.lines()[0],
            "Details display of record 2097157 at file address 4294977536");
  EXPECT_EQ(s.app.listing.lines()[2], "Error at: offset 4294977536 sector number 2097157");
  EXPECT_GE(test::index_of(s.app.listing.lines(),
                           "Hex display of record 2097157 at file address 4294977536"),
            0);
}

}  // namespace
}  // namespace quillon
