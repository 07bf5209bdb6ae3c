// Real discs against Debian's ffmpeg: the extracted streams must be what ffmpeg
// demuxes (or decodes) from the same program stream.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "demux/demux_fixture.h"
#include "platform/format.h"
#include "support/built_disc.h"
#include "support/session_fixture.h"

namespace quillon::test {
namespace {

bool have(const char* tool) {
  return run_command(std::string("command -v ") + tool).status == 0;
}

#define REQUIRE_TOOLS(...)            \
  for (const char* t : {__VA_ARGS__}) \
    if (!have(t)) GTEST_SKIP() << t << " is not installed (tools/bootstrap installs it)"

std::string q(const std::string& s) {
  return "'" + s + "'";
}

CommandResult quillon(const std::string& args) {
  return run_command(std::string(QUILLON_BINARY) + " " + args);
}

CommandResult extract(const std::string& args) {
  return quillon("extract " + args);
}

void ffmpeg(const std::string& args) {
  CommandResult r = run_command("ffmpeg -nostdin -loglevel error -y " + args);
  ASSERT_EQ(r.status, 0) << r.err;
}

std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename());
  std::sort(v.begin(), v.end());
  return v;
}

std::string fact(const std::string& facts_path, const std::string& key) {
  std::ifstream in(facts_path);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

// One sub-picture unit wrapped in a program stream, so ffprobe can decode it.
void write_unit_stream(const ByteVec& unit, const std::string& path) {
  std::vector<Record> recs;
  std::size_t pos = 0;
  bool first = true;
  while (pos < unit.size()) {
    std::size_t n = std::min<std::size_t>(2000, unit.size() - pos);
    PackBuilder b;
    b.pes(0xBD).substream(0x20);
    if (first) b.pts(90000);
    recs.push_back(sized_pack(
        b,
        ByteVec(unit.begin() + static_cast<long>(pos), unit.begin() + static_cast<long>(pos + n)),
        true));
    pos += n;
    first = false;
  }
  write_records(path, recs);
}

class EndToEnd : public ::testing::Test {
 protected:
  std::string out(const std::string& name) { return dir.file("out/" + name); }
  void SetUp() override { ::mkdir(dir.file("out").c_str(), 0755); }
  TempDir dir;
};

TEST_F(EndToEnd, SampleDiscStreamsEqualFfmpegDemux) {
  REQUIRE_TOOLS("ffmpeg");
  std::string vob = sample_path("VTS_01_1.VOB");
  CommandResult r = extract(q(vob) + " --audio --video -d " + q(dir.file("out")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  ffmpeg("-i " + q(vob) + " -map 0:i:0x80 -c copy -f ac3 " + q(dir.file("ff.ac3")) +
         " -map 0:i:0x1c0 -c copy -f mp2 " + q(dir.file("ff.mpa")) +
         " -map 0:i:0x1e0 -c copy -f mpeg2video " + q(dir.file("ff.m2v")));
  EXPECT_TRUE(same_bytes(read_bytes(dir.file("ff.ac3")), read_bytes(out("audio00.AC3"))));
  EXPECT_TRUE(same_bytes(read_bytes(dir.file("ff.mpa")), read_bytes(out("audio00.MPA"))));
  EXPECT_TRUE(same_bytes(read_bytes(dir.file("ff.m2v")), read_bytes(out("video.M2V"))));
  EXPECT_GT(read_bytes(out("video.M2V")).size(), 100000u);
  EXPECT_EQ(files_in(dir.file("out")),
            (std::vector<std::string>{"audio00.AC3", "audio00.MPA", "video.M2V"}));
}

TEST_F(EndToEnd, SampleDiscSubpictureUnitsDecode) {
  REQUIRE_TOOLS("ffprobe");
  std::string vob = sample_path("VTS_01_1.VOB");
  CommandResult r = extract(q(vob) + " --subpictures -d " + q(dir.file("out")));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string facts = std::string(QUILLON_TEST_DATA) + "/sample/disc-facts.txt";
  int subtitles = std::stoi(fact(facts, "subtitle_count"));
  std::vector<std::string> files = files_in(dir.file("out"));
  ASSERT_EQ(static_cast<int>(files.size()), subtitles);
  EXPECT_EQ(files[0], "subpicture000001.SUP");
  for (std::size_t i = 1; i < files.size(); ++i)
    EXPECT_EQ(files[i], format("subpicture00%04zu.SUP", i + 1));
  for (const std::string& f : files) {
    ByteVec unit = read_bytes(out(f));
    ASSERT_GE(unit.size(), 4u) << f;
    // A whole unit: it starts with its own size.
    EXPECT_EQ((std::size_t{unit[0]} << 8) | unit[1], unit.size()) << f;
    write_unit_stream(unit, dir.file("unit.VOB"));
    CommandResult p =
        run_command("ffprobe -v error -show_frames -select_streams s " + q(dir.file("unit.VOB")));
    EXPECT_EQ(p.status, 0) << f << p.err;
    EXPECT_NE(p.out.find("num_rects=1"), std::string::npos) << f << p.out << p.err;
    CommandResult sup = quillon("sup " + q(out(f)));
    EXPECT_EQ(sup.status, 0) << f << sup.err;
    EXPECT_NE(sup.out.find("Set display start timing"), std::string::npos) << f << sup.out;
  }
}

TEST_F(EndToEnd, MenuVobAudioAndButtonsUnit) {
  REQUIRE_TOOLS("ffmpeg");
  std::string vob = sample_path("VIDEO_TS.VOB");
  CommandResult r = extract(q(vob) + " --audio --subpictures -d " + q(dir.file("out")));
  ASSERT_EQ(r.status, 0) << r.err;
  ffmpeg("-i " + q(vob) + " -map 0:i:0x80 -c copy -f ac3 " + q(dir.file("ff.ac3")));
  EXPECT_TRUE(same_bytes(read_bytes(dir.file("ff.ac3")), read_bytes(out("audio00.AC3"))));
  ByteVec unit = read_bytes(out("subpicture000001.SUP"));
  ASSERT_GE(unit.size(), 4u);
  EXPECT_EQ((std::size_t{unit[0]} << 8) | unit[1], unit.size());
}

class LpcmDisc : public EndToEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(LpcmDisc, WavHoldsTheSamplesFfmpegDecodes) {
  REQUIRE_TOOLS("ffmpeg", "dvdauthor", "spumux");
  std::string option = GetParam();
  test::BuiltDisc made = test::built_disc(option);
  ASSERT_EQ(made.error, "");
  std::string vob = made.dir + "/VIDEO_TS/VTS_01_1.VOB";
  CommandResult r = extract(q(vob) + " --audio -d " + q(dir.file("out")));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string codec = option == "--lpcm24" ? "pcm_s24le" : "pcm_s16le";
  ffmpeg("-i " + q(vob) + " -map 0:i:0xa0 -c:a " + codec + " -f wav " + q(dir.file("ff.wav")) +
         " -map 0:i:0x80 -c copy -f ac3 " + q(dir.file("ff.ac3")));
  ByteVec ours = wav_data(out("audio00.WAV"));
  EXPECT_GT(ours.size(), 100000u);
  EXPECT_TRUE(same_bytes(wav_data(dir.file("ff.wav")), ours));
  ByteVec w = read_bytes(out("audio00.WAV"));
  EXPECT_EQ(le32(w, 40), ours.size());
  EXPECT_EQ(le32(w, 4), ours.size() + 36);
  EXPECT_EQ(le16(w, 34), option == "--lpcm24" ? 24 : 16);
  EXPECT_TRUE(same_bytes(read_bytes(dir.file("ff.ac3")), read_bytes(out("audio00.AC3"))));
}

INSTANTIATE_TEST_SUITE_P(Depths, LpcmDisc, ::testing::Values("--lpcm", "--lpcm24"));

TEST_F(EndToEnd, StillsClosedBySequenceEndCodes) {
  REQUIRE_TOOLS("ffmpeg", "ffprobe", "mplex");
  const int stills = 3;
  ByteVec all;
  for (int i = 0; i < stills; ++i) {
    std::string m2v = dir.file("s" + std::to_string(i) + ".m2v");
    ffmpeg("-f lavfi -i testsrc=size=720x576:rate=25 -vf hue=h=" + std::to_string(60 * i) +
           " -frames:v 1 -c:v mpeg2video -b:v 2000k -f mpeg2video " + q(m2v));
    ByteVec one = read_bytes(m2v);
    one.insert(one.end(), {0x00, 0x00, 0x01, 0xB7});
    write_bytes(m2v, one);
    all.insert(all.end(), one.begin(), one.end());
  }
  write_bytes(dir.file("all.m2v"), all);
  CommandResult mux = run_command("mplex -v 0 -f 8 -M -o " + q(dir.file("stills.VOB")) + " " +
                                  q(dir.file("all.m2v")));
  ASSERT_EQ(mux.status, 0) << mux.err;
  CommandResult r = extract(q(dir.file("stills.VOB")) + " --stills -d " + q(dir.file("out")));
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> files = files_in(dir.file("out"));
  // One file a still, and none after the last end code.
  ASSERT_EQ(files.size(), static_cast<std::size_t>(stills));
  for (int i = 0; i < stills; ++i) {
    std::string f = out(format("stills%04d.m2v", i + 1));
    // Each file is exactly the still given to the muxer.
    EXPECT_TRUE(same_bytes(read_bytes(dir.file("s" + std::to_string(i) + ".m2v")), read_bytes(f)))
        << f;
  }
}

// --- The command line ---------------------------------------------------------------

TEST_F(EndToEnd, CommandLineRefusesExistingOutputsUnlessForced) {
  std::string vob = sample_path("VTS_01_1.VOB");
  write_text(out("video.M2V"), "keep me");
  CommandResult r = extract(q(vob) + " --audio --video -d " + q(dir.file("out")));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("File system error!: " + out("video.M2V") +
                       " exists and is kept; that stream is not extracted"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("--force"), std::string::npos);
  EXPECT_EQ(read_text(out("video.M2V")), "keep me");
  EXPECT_GT(read_bytes(out("audio00.AC3")).size(), 0u);  // the audio had no such file

  r = extract(q(vob) + " --video --force -d " + q(dir.file("out")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_GT(read_bytes(out("video.M2V")).size(), 100000u);
  // Replacing leaves no temporary file behind.
  EXPECT_EQ(files_in(dir.file("out")),
            (std::vector<std::string>{"audio00.AC3", "audio00.MPA", "video.M2V"}));
}

TEST_F(EndToEnd, CommandLineExitStatusAndListing) {
  // A bad record: its report on standard error (with every other report), exit status 1.
  std::vector<Record> recs = {video_pack(pattern(100, 1)), illegal_pack()};
  write_records(dir.file("bad.VOB"), recs);
  CommandResult r = extract(q(dir.file("bad.VOB")) + " --video -d " + q(dir.file("out")));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("\nIllegal sector type, aborting extract operation!\n"), std::string::npos);
  EXPECT_NE(r.err.find("Extract: The extraction stopped before the end of the input. Partial: " +
                       out("video.M2V.partial") + "."),
            std::string::npos);
  EXPECT_NE(r.err.find("Error at: offset 2048 sector number 1\n"), std::string::npos);
  EXPECT_TRUE(same_bytes(pattern(100, 1), read_bytes(out("video.M2V.partial"))));
  EXPECT_FALSE(std::filesystem::exists(out("video.M2V")));

  // Nothing to extract: nothing written, which a script learns from the status.
  r = extract(q(dir.file("bad.VOB")) + " --subpictures -d " + q(dir.file("out")));
  EXPECT_EQ(r.status, 1);  // the bad record stops the search too
  write_records(dir.file("plain.VOB"), {video_pack(pattern(100, 1))});
  r = extract(q(dir.file("plain.VOB")) + " --subpictures -d " + q(dir.file("out")));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err,
            "End of file, no sub-picture sectors found!\nquillon extract: nothing was "
            "extracted: " +
                dir.file("plain.VOB") + " holds none of the streams asked for\n");
  // The -d folder such a run made is taken away again; the one that was there stays.
  r = extract(q(dir.file("plain.VOB")) + " --subpictures -d " + q(dir.file("none/sub")));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("none"))) << r.err;
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("out")));
  // Some of what was asked for is there: it is written, the rest is a remark.
  r = extract(q(dir.file("plain.VOB")) + " --video --subpictures -d " + q(dir.file("out2")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "End of file, no sub-picture sectors found!\n");

  EXPECT_EQ(quillon("extract " + q(dir.file("plain.VOB"))).status, 2);
  // -d DIR that does not exist is made, as mkdir -p does; a file there is refused.
  r = quillon("extract " + q(dir.file("plain.VOB")) + " --video -d " + q(dir.file("new/sub")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(same_bytes(pattern(100, 1), read_bytes(dir.file("new/sub/video.M2V"))));
  r = quillon("extract " + q(dir.file("plain.VOB")) + " --video -d " + q(dir.file("plain.VOB")));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("plain.VOB is a file, not a directory"), std::string::npos) << r.err;
}

// A run that fails part way keeps what it finished whole and names it last, as
// a title run does; past ten files it says how many more.
TEST_F(EndToEnd, CommandLineNamesWhatAFailedRunKept) {
  std::filesystem::create_directories(out("video.M2V"));
  CommandResult r = extract(q(sample_path("VTS_01_1.VOB")) + " --audio --video --subpictures -d " +
                            q(dir.file("out")));
  EXPECT_EQ(r.status, 1);
  const std::string sample_kept =
      "\nKept, written whole: subpicture000001.SUP, subpicture000002.SUP, audio00.AC3, "
      "audio00.MPA, subpicture000003.SUP\n";
  ASSERT_GE(r.err.size(), sample_kept.size()) << r.err;
  EXPECT_EQ(r.err.substr(r.err.size() - sample_kept.size()), sample_kept) << r.err;
  for (const char* f : {"audio00.AC3", "audio00.MPA", "subpicture000003.SUP"})
    EXPECT_GT(read_bytes(out(f)).size(), 0u) << f;

  std::vector<Record> recs;
  for (std::uint8_t i = 0; i < 8; ++i) recs.push_back(ac3_pack(0x80 + i, pattern(100, i)));
  for (std::uint8_t i = 0; i < 4; ++i) recs.push_back(mpeg_audio_pack(0xC0 + i, pattern(100, i)));
  recs.push_back(video_pack(pattern(100, 1)));
  write_records(dir.file("many.VOB"), recs);
  std::filesystem::create_directories(dir.file("out2/video.M2V"));
  r = extract(q(dir.file("many.VOB")) + " --audio --video -d " + q(dir.file("out2")));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.ends_with(
      "\nKept, written whole: audio00.AC3, audio01.AC3, audio02.AC3, audio03.AC3, audio04.AC3, "
      "audio05.AC3, audio06.AC3, audio07.AC3, audio00.MPA, audio01.MPA and 2 more\n"))
      << r.err;

  // A stop that finished nothing names nothing.
  write_records(dir.file("bad.VOB"), {video_pack(pattern(100, 1)), illegal_pack()});
  r = extract(q(dir.file("bad.VOB")) + " --video -d " + q(dir.file("out3")));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("Kept"), std::string::npos) << r.err;
}

TEST_F(EndToEnd, CommandLineInputsThatAreRefused) {
  write_records(dir.file("VTS_01_1.VOB"), {video_pack(pattern(100, 1))});
  write_records(dir.file("VTS_01_0.VOB"), {video_pack(pattern(100, 2))});
  write_records(dir.file("VIDEO_TS.VOB"), {video_pack(pattern(100, 3))});
  ASSERT_EQ(::mkfifo(dir.file("pipe.VOB").c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {q(dir.file("pipe.VOB")), "pipe.VOB is a FIFO; only regular files can be extracted"},
      {"/dev/zero", "/dev/zero is a device; only regular files can be extracted"},
      {q(dir.file("VTS_01_0.VOB")) + " " + q(dir.file("VTS_01_1.VOB")),
       "VTS_01_0.VOB holds menus, not part of a title"},
      {q(dir.file("VTS_01_1.VOB")) + " " + q(dir.file("VIDEO_TS.VOB")),
       "VIDEO_TS.VOB holds menus, not part of a title"},
  };
  for (const auto& [args, why] : cases) {
    CommandResult r = extract(args + " --video -d " + q(dir.file("out")));
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_NE(r.err.find(why), std::string::npos) << args << ": " << r.err;
  }
  EXPECT_TRUE(files_in(dir.file("out")).empty());
  // A menu VOB alone is extracted as it is.
  EXPECT_EQ(extract(q(dir.file("VTS_01_0.VOB")) + " --video -d " + q(dir.file("out"))).status, 0);
  // --stream takes the ids of extracted streams only.
  for (const char* bad : {"0x90", "0xE0", "zz", "0x1234"}) {
    CommandResult r = extract(q(dir.file("VTS_01_1.VOB")) + " --audio --stream " + bad);
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_NE(r.err.find("--stream needs a stream id"), std::string::npos) << r.err;
  }
}

TEST_F(EndToEnd, CommandLineSeveralStreamsChosen) {
  std::vector<Record> recs;
  for (int i = 0; i < 4; ++i) {
    recs.push_back(ac3_pack(0x80, pattern(100, 1)));
    recs.push_back(ac3_pack(0x81, pattern(90, 2)));
    recs.push_back(mpeg_audio_pack(0xC2, pattern(80, 3)));
  }
  write_records(dir.file("a.VOB"), recs);
  CommandResult r =
      extract(q(dir.file("a.VOB")) + " --audio --stream 0x81 --stream C2 -d " + q(dir.file("out")));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(files_in(dir.file("out")), (std::vector<std::string>{"audio01.AC3", "audio02.MPA"}));
}

TEST_F(EndToEnd, CommandLineWriteFailuresNameEveryFileWithTheReason) {
  // A file size limit of 200 KiB: the WAV stream outgrows it and fails with
  // EFBIG (SIGXFSZ is ignored), the small AC-3 stream is written whole.
  std::vector<Record> recs;
  for (int i = 0; i < 150; ++i) {
    recs.push_back(lpcm_pack(0xA0, 0x01, pattern(2000, static_cast<std::uint8_t>(i))));
    if (i % 10 == 0) recs.push_back(ac3_pack(0x80, pattern(100, 7)));
  }
  write_records(dir.file("in.VOB"), recs);
  CommandResult r = run_command("ulimit -f 200; " + std::string(QUILLON_BINARY) + " extract " +
                                q(dir.file("in.VOB")) + " --audio -d " + q(dir.file("out")));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("Can not write " + out("audio00.WAV") + ": File too large"),
            std::string::npos)
      << r.err;
  // The part is named as one, in the messages and on the disk.
  EXPECT_NE(r.err.find("File too large; what was written is kept as " + out("audio00.WAV.partial")),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(out("audio00.WAV")));
  EXPECT_EQ(read_bytes(out("audio00.AC3")).size(), 15u * 100u);
  // The partial WAV says how much it holds.
  ByteVec w = read_bytes(out("audio00.WAV.partial"));
  ASSERT_GT(w.size(), 44u);
  EXPECT_LE(w.size(), 200u * 1024u);
  EXPECT_EQ(le32(w, 40), w.size() - 44);
  EXPECT_EQ(le32(w, 4), w.size() - 8);
  for (const std::string& f : files_in(dir.file("out"))) EXPECT_NE(f[0], '.') << f;
}

TEST_F(EndToEnd, AFullDiskLeavesPartsNamedAsPartsThatALaterRunDoesNotKeep) {
  // A file system of 600 KiB in a mount namespace of its own: the video of
  // the sample disc does not fit after its two audio streams.
  const std::string vob = std::string(QUILLON_TEST_DATA) + "/sample/VIDEO_TS/VTS_01_1.VOB";
  const std::string full = dir.file("full");
  std::filesystem::create_directory(full);
  const std::string run = std::string(QUILLON_BINARY) + " extract " + q(vob) +
                          " --audio --video -d " + q(full + "/o") + "; echo status $?; ";
  CommandResult r =
      run_command("unshare -rm sh -c " +
                  q("mount -t tmpfs -o size=600k tmpfs " + q(full) + " || exit 99; " + run +
                    "ls -a " + q(full + "/o") + "; " + run + "ls -a " + q(full + "/o")));
  if (r.status == 99 || r.out.find("status") == std::string::npos)
    GTEST_SKIP() << "no mount namespace to be had here: " << r.err;
  EXPECT_EQ(r.out,
            "status 1\n.\n..\naudio00.AC3\naudio00.MPA\nvideo.M2V.partial\n"
            // The second run keeps the finished audio and does not take the part for a video.
            "status 1\n.\n..\naudio00.AC3\naudio00.MPA\nvideo.M2V.partial\nvideo.M2V.partial-2\n");
  const std::string o = full + "/o/";
  EXPECT_NE(r.err.find("Can not write " + o +
                       "video.M2V: No space left on device; what was "
                       "written is kept as " +
                       o + "video.M2V.partial\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(o + "audio00.AC3 exists and is kept"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("video.M2V exists and is kept"), std::string::npos) << r.err;
}

TEST_F(EndToEnd, CommandLineInterruptStopsAsCancelDoes) {
  // An AC-3 pack, then about 6 GiB of unreadable (zero) records in a sparse file:
  // long enough to be interrupted in the middle.
  for (int sig : {SIGINT, SIGTERM}) {
    std::string in = dir.file("big.VOB");
    write_records(in, {ac3_pack(0x80, pattern(100, 1))});
    ASSERT_EQ(::truncate(in.c_str(), 6ll << 30), 0);
    std::remove(out("audio00.AC3.partial").c_str());
    CommandResult r =
        run_command("{ " + std::string(QUILLON_BINARY) + " extract " + q(in) + " --audio -d " +
                    q(dir.file("out")) + " & p=$!; sleep 0.3; kill -" + std::to_string(sig) +
                    " $p; wait $p; }");
    EXPECT_EQ(r.status, 128 + sig) << r.err;
    EXPECT_NE(r.err.find("Partial: " + out("audio00.AC3.partial")), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(out("audio00.AC3.partial")).size(), 100u);
    for (const std::string& f : files_in(dir.file("out"))) EXPECT_NE(f[0], '.') << f;
  }
  // kill -9 leaves the temporary file; the next run that writes that output
  // removes it and says so.
  std::string in = dir.file("big.VOB");
  CommandResult killed =
      run_command("{ " + std::string(QUILLON_BINARY) + " extract " + q(in) + " --audio -d " +
                  q(dir.file("out")) + " & p=$!; sleep 0.3; kill -KILL $p; wait $p; }");
  EXPECT_EQ(killed.status, 128 + SIGKILL);
  EXPECT_EQ(files_in(dir.file("out")),
            (std::vector<std::string>{".audio00.AC3.quillon-tmp", "audio00.AC3.partial"}));
  write_records(dir.file("small.VOB"), {ac3_pack(0x80, pattern(100, 1))});
  CommandResult next = extract(q(dir.file("small.VOB")) + " --audio -d " + q(dir.file("out")));
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_NE(next.err.find("Removed " + out(".audio00.AC3.quillon-tmp") + " ("), std::string::npos)
      << next.err;
  EXPECT_NE(next.err.find(" bytes), the unfinished temporary file of " + out("audio00.AC3") +
                          " that a run killed before its end left behind\n"),
            std::string::npos)
      << next.err;
  EXPECT_EQ(files_in(dir.file("out")),
            (std::vector<std::string>{"audio00.AC3", "audio00.AC3.partial"}));
}

}  // namespace
}  // namespace quillon::test
