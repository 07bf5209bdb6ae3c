// A title taken off a real disc: its video is what ffmpeg copies from the same
// cells' bytes, its subtitles and chapters are what mkvmerge, ffprobe and the
// disc's own facts say.
#include "app/title_extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/format.h"
#include "support/built_disc.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon::test {
namespace {

using nlohmann::json;
using ByteVec = std::vector<std::uint8_t>;

// Equal bytes, or the first place they differ.
::testing::AssertionResult same_bytes(const ByteVec& want, const ByteVec& got) {
  if (want == got) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  return ::testing::AssertionFailure()
         << "sizes " << want.size() << " and " << got.size() << ", first difference at byte " << i;
}

std::string q(const std::string& s) {
  return "'" + s + "'";
}

bool have(const char* tool) {
  return run_command(std::string("command -v ") + tool).status == 0;
}

#define NEED(tool) \
  if (!have(tool)) GTEST_SKIP() << tool << " is not installed (tools/bootstrap installs it)"

CommandResult quillon(const std::string& args) {
  return run_command(std::string(QUILLON_BINARY) + " " + args);
}

ByteVec file_bytes(const std::string& path) {
  std::string t = read_text(path);
  return ByteVec(t.begin(), t.end());
}

// The bytes of the title's cells cut from its set's VOB files, read as one
// sector space, then the video ffmpeg copies out of them.
ByteVec ffmpeg_video_of_cells(const std::string& video_ts, const json& title,
                              const std::vector<int>& cells, const TempDir& dir) {
  std::string joined;
  for (int part = 1; part <= 9; ++part) {
    char name[32];
    std::snprintf(name, sizeof name, "/VTS_%02d_%d.VOB", title["title_set"].get<int>(), part);
    if (!file_exists(video_ts + name)) break;
    joined += read_text(video_ts + name);
  }
  std::string cut;
  for (int c : cells) {
    const json& cell = title["cells"][static_cast<std::size_t>(c - 1)];
    std::size_t first = cell["first_sector"].get<std::size_t>() * 2048;
    std::size_t last = (cell["last_sector"].get<std::size_t>() + 1) * 2048;
    cut += joined.substr(first, last - first);
  }
  write_text(dir.file("cut.vob"), cut);
  CommandResult r = run_command("ffmpeg -nostdin -loglevel error -y -i " + q(dir.file("cut.vob")) +
                                " -map 0:v -c copy -f mpeg2video " + q(dir.file("ff.m2v")));
  EXPECT_EQ(r.status, 0) << r.err;
  return file_bytes(dir.file("ff.m2v"));
}

json disc_json(const std::string& path) {
  CommandResult r = quillon("disc " + q(path) + " --json");
  EXPECT_EQ(r.status, 0) << r.err;
  return json::parse(r.out);
}

// mkvmerge -J reads the .idx as one VobSub track of that language.
void expect_one_vobsub_track(const std::string& idx, const std::string& language) {
  CommandResult m = run_command("mkvmerge -J " + q(idx));
  ASSERT_EQ(m.status, 0) << m.out;
  json mk = json::parse(m.out);
  ASSERT_EQ(mk["tracks"].size(), 1u);
  EXPECT_EQ(mk["tracks"][0]["codec"], "VobSub");
  EXPECT_EQ(mk["tracks"][0]["properties"]["language"], language);
}

std::vector<int> all_cells(const json& title) {
  std::vector<int> v;
  for (std::size_t i = 1; i <= title["cells"].size(); ++i) v.push_back(static_cast<int>(i));
  return v;
}

TEST(TitleExtract, EachTitleIsItsCellsInPlayOrderAsFfmpegCopiesThem) {
  NEED("ffmpeg");
  NEED("dvdauthor");
  NEED("spumux");
  // Three titles in one title set (the --sets disc's set 2), and a title over
  // two VOB files (--split).
  for (const char* options : {"--sets", "--split"}) {
    SCOPED_TRACE(options);
    BuiltDisc made = built_disc(options);
    ASSERT_EQ(made.error, "");
    json disc = disc_json(made.video_ts());
    for (const json& title : disc["titles"]) {
      int n = title["number"].get<int>();
      SCOPED_TRACE(n);
      TempDir dir;
      CommandResult r = quillon("extract " + q(made.dir) + " --title " + std::to_string(n) +
                                " -d " + q(dir.file("out")));
      ASSERT_EQ(r.status, 0) << r.err;
      char stem[16];
      std::snprintf(stem, sizeof stem, "title%02d", n);
      ByteVec ours = file_bytes(dir.file("out/" + std::string(stem) + "-video.m2v"));
      ASSERT_FALSE(ours.empty());
      EXPECT_TRUE(
          same_bytes(ffmpeg_video_of_cells(made.video_ts(), title, all_cells(title), dir), ours));
      // A line for every chapter, in the title's own time.
      std::string text = read_text(dir.file("out/" + std::string(stem) + ".chapters.txt"));
      for (const json& ch : title["chapters"]) {
        char line[64];
        auto ms = ch["start_ms"].get<unsigned long long>();
        std::snprintf(line, sizeof line, "CHAPTER%02d=00:00:%02llu.%03llu\n",
                      ch["number"].get<int>(), ms / 1000, ms % 1000);
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
      }
    }
  }
}

TEST(TitleExtract, SubtitlesAsVobSubThatMkvmergeAndFfprobeRead) {
  NEED("mkvmerge");
  NEED("ffprobe");
  BuiltDisc made = built_disc("");
  ASSERT_EQ(made.error, "");
  DiscFacts facts = DiscFacts::read(made.dir);
  TempDir dir;
  CommandResult r = quillon("extract " + q(made.dir) + " --title 1 -d " + q(dir.file("out")));
  ASSERT_EQ(r.status, 0) << r.err;
  std::string idx = dir.file("out/title01-subtitle1-en.idx");
  ASSERT_TRUE(file_exists(dir.file("out/title01-subtitle1-en.sub")));

  expect_one_vobsub_track(idx, "eng");

  CommandResult f = run_command(
      "ffprobe -v error -of json -show_streams -show_entries packet=pts_time " + q(idx));
  ASSERT_EQ(f.status, 0) << f.err;
  json fp = json::parse(f.out);
  ASSERT_EQ(fp["streams"].size(), 1u);
  EXPECT_EQ(fp["streams"][0]["codec_name"], "dvd_subtitle");
  EXPECT_EQ(fp["streams"][0]["width"], 720);
  EXPECT_EQ(fp["streams"][0]["height"], 576);
  // Each unit at the start time the spumux XML gave it, within a frame.
  auto subtitles = facts.lines("subtitle");
  ASSERT_EQ(fp["packets"].size(), subtitles.size());
  for (std::size_t i = 0; i < subtitles.size(); ++i)
    EXPECT_NEAR(std::stod(fp["packets"][i]["pts_time"].get<std::string>()),
                std::stod(subtitles[i][1]), 0.04)
        << i;
  // The palette is the chain's, as RGB: the authored white and blue are in it.
  std::string text = read_text(idx);
  std::size_t at = text.find("palette: ");
  ASSERT_NE(at, std::string::npos);
  std::string palette = text.substr(at, text.find('\n', at) - at);
  json title = disc_json(made.video_ts())["titles"][0];
  for (std::size_t i = 0; i < 16; ++i) {
    auto ycrcb =
        static_cast<std::uint32_t>(std::stoul(title["palette"][i].get<std::string>(), nullptr, 16));
    char rgb[8];
    std::snprintf(rgb, sizeof rgb, "%06x", palette_rgb(ycrcb));
    EXPECT_NE(palette.find(rgb), std::string::npos) << rgb << " " << palette;
  }
  EXPECT_NE(palette.find("ebebeb"), std::string::npos) << palette;  // white in video range
}

TEST(TitleExtract, OneMatroskaFileWithTheDiscsChapters) {
  NEED("mkvmerge");
  NEED("ffprobe");
  BuiltDisc made = built_disc("--sets");
  ASSERT_EQ(made.error, "");
  DiscFacts facts = DiscFacts::read(made.dir);
  // Title 3 has chapters at programs 1 and 3 of its chain only.
  for (int n : {1, 3}) {
    SCOPED_TRACE(n);
    TempDir dir;
    std::string mkv = dir.file("t.mkv");
    CommandResult r = quillon("extract " + q(made.dir) + " --title " + std::to_string(n) + " -d " +
                              q(dir.file("out")) + " --mkv " + q(mkv));
    ASSERT_EQ(r.status, 0) << r.err;
    CommandResult p =
        run_command("ffprobe -v error -of json -show_chapters -show_streams " + q(mkv));
    ASSERT_EQ(p.status, 0) << p.err;
    json j = json::parse(p.out);
    const DiscFacts::Title& t = facts.titles[static_cast<std::size_t>(n - 1)];
    ASSERT_EQ(j["chapters"].size(), t.chapters.size());
    for (std::size_t i = 0; i < t.chapters.size(); ++i)
      EXPECT_NEAR(std::stod(j["chapters"][i]["start_time"].get<std::string>()),
                  static_cast<double>(t.chapters[i].start_ms) / 1000.0, 0.04);
    std::size_t video = 0, audio = 0;
    for (const json& s : j["streams"]) {
      video += s["codec_type"] == "video";
      audio += s["codec_type"] == "audio";
    }
    EXPECT_EQ(video, 1u);
    EXPECT_EQ(audio, facts.title_set(t.title_set)->audio.size());
  }
}

TEST(TitleExtract, ChosenChaptersStartTheirOwnTime) {
  NEED("ffmpeg");
  BuiltDisc made = built_disc("");
  ASSERT_EQ(made.error, "");
  TempDir dir;
  CommandResult r =
      quillon("extract " + q(made.dir) + " --title 1 --chapters 2-3 -d " + q(dir.file("out")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_text(dir.file("out/title01.chapters.txt")),
            "CHAPTER01=00:00:00.000\nCHAPTER01NAME=Chapter 02\n"
            "CHAPTER02=00:00:02.000\nCHAPTER02NAME=Chapter 03\n");
  std::string idx = read_text(dir.file("out/title01-subtitle1-en.idx"));
  // The subtitles at 2.5 and 4.5 s of the title, 0.5 and 2.5 s into chapter 2.
  EXPECT_NE(idx.find("timestamp: 00:00:00:500, filepos: 000000000\n"
                     "timestamp: 00:00:02:500, filepos: 000000800\n"),
            std::string::npos)
      << idx;
  json title = disc_json(made.video_ts())["titles"][0];
  EXPECT_TRUE(same_bytes(ffmpeg_video_of_cells(made.video_ts(), title, {2, 3}, dir),
                         file_bytes(dir.file("out/title01-video.m2v"))));
}

// Each audio packet of a Matroska file: stream, time, duration (s) and MD5.
struct MkvPacket {
  int stream = 0;
  double time = 0, duration = 0;
  std::string hash;
};
std::vector<MkvPacket> mkv_packets(const std::string& mkv) {
  CommandResult r = run_command(
      "ffprobe -v error -of json -show_data_hash MD5 -show_entries "
      "packet=stream_index,pts_time,duration_time,data_hash " +
      q(mkv));
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<MkvPacket> out;
  const json parsed = json::parse(r.out);
  for (const json& p : parsed["packets"])
    out.push_back({p["stream_index"].get<int>(), std::stod(p["pts_time"].get<std::string>()),
                   std::stod(p.value("duration_time", std::string("0"))),
                   p["data_hash"].get<std::string>()});
  return out;
}

// A part of a title holds the audio of its own time, in sync with its video:
// every audio frame of the part's Matroska file is the frame the whole title's
// file plays at the same moment of the title, and the audio runs to the part's
// end, though a muxer puts the audio of a cell's last half second among the
// next cell's sectors.
TEST(TitleExtract, AChapterRangeHasTheAudioOfItsTimeInSync) {
  NEED("ffprobe");
  NEED("mkvmerge");
  BuiltDisc made = built_disc("");
  ASSERT_EQ(made.error, "");
  TempDir dir;
  ASSERT_EQ(quillon("extract " + q(made.dir) + " --title 1 -d " + q(dir.file("whole")) + " --mkv " +
                    q(dir.file("whole.mkv")))
                .status,
            0);
  const std::vector<MkvPacket> whole = mkv_packets(dir.file("whole.mkv"));
  struct Case {
    const char* chapters;
    double start, end;  // in the title, s
  };
  for (const Case& c : {Case{"1-1", 0, 2}, Case{"1-2", 0, 4}, Case{"2-2", 2, 4}, Case{"2-3", 2, 6},
                        Case{"3-3", 4, 6}}) {
    SCOPED_TRACE(c.chapters);
    const std::string out = dir.file(std::string("part") + c.chapters);
    CommandResult r = quillon("extract " + q(made.dir) + " --title 1 --chapters " + c.chapters +
                              " -d " + q(out) + " --mkv " + q(out + ".mkv"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<int, std::pair<double, double>> span;  // per audio stream: first, end
    std::size_t audio = 0;
    const std::vector<MkvPacket> part = mkv_packets(out + ".mkv");
    for (const MkvPacket& p : part) {
      if (p.stream != 1 && p.stream != 2) continue;  // the video is 0, the two audio 1 and 2
      ++audio;
      auto same = std::find_if(whole.begin(), whole.end(), [&](const MkvPacket& w) {
        return w.stream == p.stream && std::abs(w.time - (p.time + c.start)) < 0.002;
      });
      ASSERT_NE(same, whole.end()) << "stream " << p.stream << " at " << p.time;
      EXPECT_EQ(same->hash, p.hash) << "stream " << p.stream << " at " << p.time;
      auto [it, fresh] = span.try_emplace(p.stream, p.time, p.time + p.duration);
      if (!fresh) it->second.second = std::max(it->second.second, p.time + p.duration);
    }
    ASSERT_EQ(span.size(), 2u);
    ASSERT_GT(audio, 20u);
    // Within an audio frame (AC-3 32 ms, MPEG 24 ms) of either end: the last
    // frame is the last that begins before the part's end.
    for (const auto& [stream, s] : span) {
      EXPECT_LT(s.first, 0.033) << "stream " << stream;
      EXPECT_GT(s.second, c.end - c.start - 0.033) << "stream " << stream;
      EXPECT_LT(s.second, c.end - c.start + 0.033) << "stream " << stream;
    }
  }
}

// The audio files of a part as a decoder reads them: whole frames only (a pack
// seldom ends at a frame, and a cut frame at either end is garbage that ffmpeg
// calls an incomplete frame and mkvmerge drops), and the audio, placed by its
// delay, ends within one of its frames of the part's video.
TEST(TitleExtract, APartsAudioIsWholeFramesEndingWithItsVideo) {
  NEED("ffprobe");
  BuiltDisc made = built_disc("--dts");
  ASSERT_EQ(made.error, "");
  TempDir dir;
  for (const char* chapters : {"1-1", "2-2", "1-2", "2-3", "3-3"}) {
    SCOPED_TRACE(chapters);
    const std::string out = dir.file(std::string("part") + chapters);
    CommandResult r =
        quillon("extract " + q(made.dir) + " --title 1 --chapters " + chapters + " -d " + q(out));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string summary = read_text(out + "/title01.txt");
    const double length = chapters == std::string("1-2") || chapters == std::string("2-3") ? 4 : 2;
    ASSERT_NE(summary.find(format("length 0:00:0%d.000", static_cast<int>(length))),
              std::string::npos)
        << summary;
    std::istringstream lines(summary);
    int streams = 0;
    for (std::string line; std::getline(lines, line);) {
      // audio N FILE LANG FORMAT delay_ms D
      std::istringstream w(line);
      std::string kind, number, file, lang, form, delay_word;
      long long delay = 0;
      if (!(w >> kind >> number >> file >> lang >> form >> delay_word >> delay) || kind != "audio")
        continue;
      if (form == "lpcm") continue;
      SCOPED_TRACE(file);
      ++streams;
      CommandResult p = run_command(
          "ffprobe -v error -of json -show_streams -show_entries "
          "frame=nb_samples -show_frames " +
          q(out + "/" + file));
      ASSERT_EQ(p.status, 0) << p.err;
      EXPECT_EQ(p.err, "") << "a damaged frame";
      const json j = json::parse(p.out);
      const double rate = std::stod(j["streams"][0]["sample_rate"].get<std::string>());
      ASSERT_FALSE(j["frames"].empty());
      long long samples = 0;
      for (const json& f : j["frames"]) samples += f["nb_samples"].get<long long>();
      const double frame = j["frames"][0]["nb_samples"].get<long long>() / rate;
      const double end = static_cast<double>(delay) / 1000 + static_cast<double>(samples) / rate;
      EXPECT_LE(std::abs(end - length), frame + 0.001) << "ends at " << end;
    }
    EXPECT_EQ(streams, 3);  // AC-3, MPEG audio, DTS
  }
}

TEST(TitleExtract, WhatTheDiscDoesNotHave) {
  TempDir dir;
  std::string sample = path_directory(path_directory(sample_path("VTS_01_1.VOB")));
  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"--title 2", 1, "there is no title 2: the disc has 1 title"},
      {"--title 0", 2, "--title needs a title number"},
      {"--title 1 --chapters 2-7", 1, "title 1 has chapters 1-3, not 2-7"},
      {"--title 1 --chapters 3-2", 2, "--chapters needs FIRST-LAST"},
      {"--title 1 --angle 2", 1, "title 1 has 1 angle, not angle 2"},
      {"--chapters 1-2", 2, "--angle, --chapters and --mkv go with --title N"},
      {"--title 1 --audio", 2, "--title takes every stream of the title"},
  };
  // The folders -d made for a refused run are taken away again; one that was there stays.
  std::filesystem::create_directories(dir.file("there"));
  for (const Case& c : cases) {
    for (const char* out : {"o/p/", "there"}) {
      CommandResult r = quillon("extract " + q(sample) + " " + c.args + " -d " + q(dir.file(out)));
      EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("o"))) << c.args;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("there"))) << c.args;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("there")));
  // Only the folders the run made go: the ones above, there before, stay with what they hold.
  std::filesystem::create_directories(dir.file("o/p"));
  write_text(dir.file("o/p/mine.txt"), "kept");
  EXPECT_EQ(quillon("extract " + q(sample) + " --title 2 -d " + q(dir.file("o/p/q/r"))).status, 1);
  EXPECT_TRUE(file_exists(dir.file("o/p/mine.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("o/p/q")));
}

// A copy whose VOB files do not hold the title where its IFO places it (a
// copy cut short, a part missing, a part of another title set, a part cut at
// an odd size so the next one moves) would give outputs of the wrong length
// or of other pictures with exit status 0: the run stops before writing
// anything and says where the title is not, and what can still be taken.
TEST(TitleExtract, VobFilesThatDoNotHoldTheTitle) {
  struct Case {
    const char* disc;   // make-sample-disc options
    const char* edit;   // shell words run in the copy's VIDEO_TS
    const char* says;   // in the message
    const char* takes;  // --chapters that the files do hold, "" when none
  };
  const Case cases[] = {
      {"--cut", "", "title 1 does not lie whole in the VOB files of title set 1: they hold ",
       "1-1"},
      {"--split", "rm VTS_01_2.VOB",
       "title 1 does not lie whole in the VOB files of title set 1: they hold ", "1-1"},
      {"--split", "rm VTS_01_2.VOB && mkdir VTS_01_2.VOB", "VTS_01_2.VOB can not be opened", "1-1"},
      {"--split", "truncate -s 333 VTS_01_1.VOB",
       "not hold title 1 where the IFO of title set 1 places it", ""},
      {"--sets", "cp VTS_02_1.VOB VTS_01_1.VOB",
       "not hold title 1 where the IFO of title set 1 places it", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.disc) + " " + c.edit);
    BuiltDisc made = built_disc(c.disc);
    ASSERT_EQ(made.error, "");
    TempDir dir;
    ASSERT_EQ(run_command("cp -a " + q(made.dir) + " " + q(dir.file("disc"))).status, 0);
    if (*c.edit) {
      ASSERT_EQ(run_command("cd " + q(dir.file("disc/VIDEO_TS")) + " && " + c.edit).status, 0);
    }
    CommandResult r =
        quillon("extract " + q(dir.file("disc")) + " --title 1 -d " + q(dir.file("out")));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing is extracted"), std::string::npos) << r.err;
    EXPECT_FALSE(file_exists(dir.file("out/title01-video.m2v")));
    EXPECT_FALSE(file_exists(dir.file("out/title01.txt")));
    if (!*c.takes) continue;
    const std::string chapters = std::string("--chapters ") + c.takes;
    EXPECT_NE(r.err.find(chapters + " takes the chapters they hold"), std::string::npos) << r.err;
    CommandResult part = quillon("extract " + q(dir.file("disc")) + " --title 1 " + chapters +
                                 " -d " + q(dir.file("part")));
    EXPECT_EQ(part.status, 0) << part.err;
    EXPECT_TRUE(file_exists(dir.file("part/title01-video.m2v")));
  }
}

// A stream that could not be written whole (here a file size limit) leaves
// partial outputs: the summary and the chapter files, which name every output
// as finished, are not written, and no line reports a stream as extracted.
TEST(TitleExtract, AFailedWriteWritesNoSummary) {
  std::string sample = path_directory(path_directory(sample_path("VTS_01_1.VOB")));
  TempDir dir;
  CommandResult r = run_command("ulimit -f 300 && " + std::string(QUILLON_BINARY) + " extract " +
                                q(sample) + " --title 1 -d " + q(dir.file("out")));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_TRUE(file_exists(dir.file("out/title01-video.m2v.partial"))) << r.err;
  for (const char* name : {"title01.txt", "title01.chapters.xml", "title01.chapters.txt",
                           "title01.txt.partial", "title01-video.m2v"})
    EXPECT_FALSE(file_exists(dir.file(std::string("out/") + name))) << name;
  EXPECT_EQ(r.err.find("Video: title01-video.m2v"), std::string::npos) << r.err;
  // The streams written whole are kept, and the last line says which.
  EXPECT_NE(r.err.find("\nKept, written whole: title01-audio1-en.ac3, title01-audio2-de.mpa, "
                       "title01-subtitle1-en.sub, title01-subtitle1-en.idx; title01.txt and the "
                       "chapter files are not written, as not every stream was\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(file_exists(dir.file("out/title01-audio1-en.ac3")));
}

// A subtitle's .sub and .idx are one output: the .idx points into the .sub, so
// neither is finished without the other, whichever of the two failed.
TEST(TitleExtract, SubtitleSubAndIdxAreFinishedTogether) {
  std::string sample = path_directory(path_directory(sample_path("VTS_01_1.VOB")));
  const std::string sub = "out/title01-subtitle1-en.sub", idx = "out/title01-subtitle1-en.idx";
  {
    // The .sub outgrows the file size limit, the short .idx does not.
    TempDir dir;
    CommandResult r = run_command("ulimit -f 5 && " + std::string(QUILLON_BINARY) + " extract " +
                                  q(sample) + " --title 1 -d " + q(dir.file("out")));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(file_exists(dir.file(sub + ".partial"))) << r.err;
    EXPECT_FALSE(file_exists(dir.file(sub))) << r.err;
    EXPECT_FALSE(file_exists(dir.file(idx))) << r.err;
    EXPECT_TRUE(file_exists(dir.file(idx + ".partial"))) << r.err;
  }
  {
    // The .idx can not be created: no .sub is left under its name.
    TempDir dir;
    std::filesystem::create_directories(dir.file(idx));
    CommandResult r = quillon("extract " + q(sample) + " --title 1 -d " + q(dir.file("out")));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Can not create " + dir.file(idx)), std::string::npos) << r.err;
    EXPECT_FALSE(file_exists(dir.file(sub))) << r.err;
    EXPECT_FALSE(file_exists(dir.file(sub + ".partial"))) << r.err;
    // The other streams are written whole and kept, as the last line says.
    EXPECT_NE(r.err.find("\nKept, written whole: title01-video.m2v, title01-audio1-en.ac3, "
                         "title01-audio2-de.mpa; title01.txt"),
              std::string::npos)
        << r.err;
    for (const char* name : {"title01-video.m2v", "title01-audio1-en.ac3", "title01-audio2-de.mpa"})
      EXPECT_TRUE(file_exists(dir.file(std::string("out/") + name))) << name;
  }
}

// A second run without --force keeps what is there and writes what is not:
// the outputs it keeps are not read again, so the report and the summary give
// them no delay or unit count of this run (a made-up 0 ms would send a remux
// out of sync).
TEST(TitleExtract, ARunThatKeepsOutputsGivesThemNoMadeUpValues) {
  std::string sample = path_directory(path_directory(sample_path("VTS_01_1.VOB")));
  TempDir dir;
  const std::string out = dir.file("out");
  CommandResult first = quillon("extract " + q(sample) + " --title 1 -d " + q(out));
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string mpa = read_text(out + "/title01-audio2-de.mpa");
  const std::string summary = read_text(out + "/title01.txt");
  ASSERT_NE(summary.find("audio 1 title01-audio1-en.ac3 en ac3 delay_ms -5"), std::string::npos)
      << summary;
  std::remove((out + "/title01-audio2-de.mpa").c_str());
  std::remove((out + "/title01.txt").c_str());

  CommandResult again = quillon("extract " + q(sample) + " --title 1 -d " + q(out));
  EXPECT_EQ(again.status, 1) << again.err;
  EXPECT_NE(again.err.find("existing files are kept"), std::string::npos) << again.err;
  EXPECT_TRUE(read_text(out + "/title01-audio2-de.mpa") == mpa);
  EXPECT_NE(again.err.find("Audio 1 (stream 80, ac3, en): title01-audio1-en.ac3, kept as it was"),
            std::string::npos)
      << again.err;
  EXPECT_NE(again.err.find("Audio 2 (stream c0, mpeg1, de): title01-audio2-de.mpa, delay -10 ms"),
            std::string::npos)
      << again.err;
  EXPECT_EQ(again.err.find("delay 0 ms"), std::string::npos) << again.err;
  // Written now, the summary would give the kept streams no true delay.
  EXPECT_FALSE(file_exists(out + "/title01.txt"));
  EXPECT_NE(again.err.find("title01.txt is not written"), std::string::npos) << again.err;
}

// The Matroska file is an output like the others: mkvmerge never writes over
// the disc, over an output of the same run, or in place of what is not a
// regular file; the target is left as it was and the run fails.
TEST(TitleExtract, TheMatroskaFileKeepsTheOutputRules) {
  NEED("mkvmerge");
  std::string sample = path_directory(path_directory(sample_path("VTS_01_1.VOB")));
  struct Case {
    const char* target;  // in the scratch folder
    const char* setup;   // shell words run there first
    const char* says;
  };
  const Case cases[] = {
      {"disc/VIDEO_TS/VTS_01_1.VOB", "", "it is the input file"},
      {"out/title01-video.m2v", "", "it is the input file"},
      {"folder.mkv", "mkdir folder.mkv", "it is a directory"},
      {"fifo.mkv", "mkfifo fifo.mkv", "it is a FIFO"},
      {"gone.mkv", "ln -s nowhere gone.mkv", "symbolic link to a file that does not exist"},
  };
  for (const Case& c : cases)
    for (const char* force : {"", " --force"}) {
      SCOPED_TRACE(std::string(c.target) + force);
      TempDir dir;
      ASSERT_EQ(run_command("cp -a " + q(sample) + " " + q(dir.file("disc"))).status, 0);
      if (*c.setup) {
        ASSERT_EQ(run_command("cd " + q(dir.path()) + " && " + c.setup).status, 0);
      }
      const std::string vob = dir.file("disc/VIDEO_TS/VTS_01_1.VOB");
      const std::string vob_before = read_text(vob);
      CommandResult r = quillon("extract " + q(dir.file("disc")) + " --title 1 -d " +
                                q(dir.file("out")) + " --mkv " + q(dir.file(c.target)) + force);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_EQ(r.out.find("Matroska:"), std::string::npos) << r.out;
      EXPECT_TRUE(read_text(vob) == vob_before) << "the disc's VOB was written over";
      // The run's own video is still the elementary stream, not a Matroska file.
      EXPECT_EQ(read_text(dir.file("out/title01-video.m2v")).substr(0, 4),
                std::string("\x00\x00\x01\xb3", 4));
      CommandResult left = run_command("ls -A " + q(dir.path()) + " " + q(dir.file("out")));
      EXPECT_EQ(left.out.find("partial"), std::string::npos) << left.out;
      EXPECT_EQ(left.out.find("quillon-tmp"), std::string::npos) << left.out;
    }
}

// The PTS times (seconds) of the packets ffprobe reads from path, of the
// streams `select` names ("v", "s"...), with extra input options before -i.
std::vector<double> packet_times(const std::string& path, const std::string& select,
                                 const std::string& input_options = "") {
  CommandResult r = run_command("ffprobe -v error " + input_options + " -select_streams " + select +
                                " -of json -show_entries packet=pts_time " + q(path));
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<double> times;
  const json parsed = json::parse(r.out);
  for (const json& p : parsed["packets"])
    if (p.contains("pts_time")) times.push_back(std::stod(p["pts_time"].get<std::string>()));
  return times;
}

std::string cell_bytes(const std::string& vob, const json& cell) {
  std::string all = read_text(vob);
  std::size_t first = cell["first_sector"].get<std::size_t>() * 2048;
  std::size_t last = (cell["last_sector"].get<std::size_t>() + 1) * 2048;
  return all.substr(first, last - first);
}

// A title whose time stamps start again at a cell that is not seamless, with a
// forced subtitle (make-sample-disc --restart --forced): the streams stay
// continuous, the subtitles keep the title's time and the forced unit is the
// one spumux was told of, as ffmpeg and mkvmerge read the outputs.
TEST(TitleExtract, TimeStampsThatStartAgainAndAForcedSubtitle) {
  NEED("ffmpeg");
  NEED("ffprobe");
  NEED("mkvmerge");
  NEED("dvdauthor");
  NEED("spumux");
  BuiltDisc made = built_disc("--restart --forced");
  ASSERT_EQ(made.error, "");
  DiscFacts facts = DiscFacts::read(made.dir);
  ASSERT_EQ(facts.error(), "");
  ASSERT_EQ(facts.value("restart_cell"), "1 1 3");
  ASSERT_EQ(facts.value("subtitle_forced"), "2");
  CommandResult d = quillon("disc " + q(made.video_ts()) + " --json");
  ASSERT_EQ(d.status, 0) << d.err;
  const json title = json::parse(d.out)["titles"][0];
  ASSERT_EQ(title["cells"].size(), 3u);
  EXPECT_FALSE(title["cells"][2]["seamless"].get<bool>());

  // The disc is what it is made to be: ffmpeg finds cell 3's first video time
  // stamp before cell 2's.
  TempDir dir;
  const std::string vob = made.video_ts() + "/VTS_01_1.VOB";
  write_text(dir.file("cell2.vob"), cell_bytes(vob, title["cells"][1]));
  write_text(dir.file("cell3.vob"), cell_bytes(vob, title["cells"][2]));
  std::vector<double> v2 = packet_times(dir.file("cell2.vob"), "v");
  std::vector<double> v3 = packet_times(dir.file("cell3.vob"), "v");
  ASSERT_FALSE(v2.empty());
  ASSERT_FALSE(v3.empty());
  EXPECT_LT(v3.front(), v2.front());

  CommandResult r = quillon("extract " + q(made.dir) + " --title 1 -d " + q(dir.file("out")) +
                            " --mkv " + q(dir.file("out/t.mkv")));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE((r.out + r.err).find("3 units (1 forced)"), std::string::npos) << r.out << r.err;

  // The video is the cells' bytes in order, as ffmpeg copies them.
  write_text(
      dir.file("cells.vob"),
      read_text(vob).substr(0, (title["cells"][2]["last_sector"].get<std::size_t>() + 1) * 2048));
  ASSERT_EQ(run_command("ffmpeg -nostdin -loglevel error -y -i " + q(dir.file("cells.vob")) +
                        " -map 0:v -c copy -f mpeg2video " + q(dir.file("ff.m2v")))
                .status,
            0);
  EXPECT_EQ(read_text(dir.file("out/title01-video.m2v")), read_text(dir.file("ff.m2v")));

  // Every subtitle at the time spumux was given in the title, the one after
  // the restart too (its own time stamp is half a second into its piece).
  const std::string idx = dir.file("out/title01-subtitle1-en.idx");
  std::vector<double> subs = packet_times(idx, "s");
  auto authored = facts.lines("subtitle");
  ASSERT_EQ(subs.size(), authored.size());
  for (std::size_t i = 0; i < subs.size(); ++i)
    EXPECT_NEAR(subs[i], std::stod(authored[i][1]), 0.04) << i;
  // ffmpeg's decoder, told to keep only forced units, keeps subtitle 2 alone.
  ASSERT_EQ(run_command("ffmpeg -nostdin -loglevel error -y -forced_subs_only 1 -i " + q(idx) +
                        " -c:s dvdsub -f matroska " + q(dir.file("forced.mkv")))
                .status,
            0);
  std::vector<double> forced = packet_times(dir.file("forced.mkv"), "s");
  ASSERT_EQ(forced.size(), 1u);
  EXPECT_NEAR(forced[0], std::stod(authored[1][1]), 0.04);
  // The .idx marks that unit, and only it.
  std::string text = read_text(idx);
  EXPECT_NE(text.find("# forced\ntimestamp: 00:00:02:500"), std::string::npos) << text;
  EXPECT_EQ(text.find("# forced"), text.rfind("# forced")) << text;

  // mkvmerge reads the track, and its Matroska file has the subtitles at the
  // title's times and the chapters where the disc has them.
  expect_one_vobsub_track(idx, "eng");
  std::vector<double> in_mkv = packet_times(dir.file("out/t.mkv"), "s");
  ASSERT_EQ(in_mkv.size(), authored.size());
  for (std::size_t i = 0; i < in_mkv.size(); ++i)
    EXPECT_NEAR(in_mkv[i], std::stod(authored[i][1]), 0.04) << i;
  CommandResult ch =
      run_command("ffprobe -v error -of json -show_chapters " + q(dir.file("out/t.mkv")));
  ASSERT_EQ(ch.status, 0) << ch.err;
  const json chapters = json::parse(ch.out)["chapters"];
  auto starts = facts.lines("chapter");
  ASSERT_EQ(chapters.size(), starts.size());
  for (std::size_t i = 0; i < chapters.size(); ++i)
    EXPECT_NEAR(std::stod(chapters[i]["start_time"].get<std::string>()), std::stod(starts[i][4]),
                0.04)
        << i;
  // The video in the Matroska file runs on through the restart: no gap, no step back.
  std::vector<double> video = packet_times(dir.file("out/t.mkv"), "v");
  ASSERT_GT(video.size(), 100u);
  std::sort(video.begin(), video.end());
  for (std::size_t i = 1; i < video.size(); ++i)
    EXPECT_LE(video[i] - video[i - 1], 0.041) << "frame " << i << " at " << video[i];
}

}  // namespace
}  // namespace quillon::test
