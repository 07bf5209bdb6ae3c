// The disc overview on the committed sample disc and damaged copies of it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "disc/disc_files.h"
#include "disc/disc_reader.h"
#include "disc/disc_view.h"
#include "dvd/attributes.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "platform/bytes.h"
#include "platform/profile_file.h"
#include "support/hostile_disc.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

const std::string kSample = std::string(QUILLON_TEST_DATA) + "/sample";

std::string q(const std::string& args) {
  return std::string(QUILLON_BINARY) + " " + args;
}

// A copy of the sample's VIDEO_TS folder in a scratch directory, names in lower case when asked.
std::string copy_sample(const test::TempDir& dir, bool lower_case = false) {
  fs::path to = fs::path(dir.path()) / (lower_case ? "video_ts" : "VIDEO_TS");
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(kSample + "/VIDEO_TS")) {
    std::string name = e.path().filename().string();
    fs::copy_file(e.path(), to / (lower_case ? to_lower(name) : name));
  }
  return to.string();
}

bool has_problem(const DiscModel& d, const std::string& part) {
  for (const std::string& p : d.problems)
    if (p.find(part) != std::string::npos) return true;
  return false;
}

TEST(DiscOverview, FindsTheDiscFromTheFolderItsParentOrAFileInItInAnyCase) {
  test::TempDir dir;
  std::string lower = copy_sample(dir, true);
  for (const std::string& path :
       {kSample, kSample + "/VIDEO_TS", kSample + "/VIDEO_TS/VTS_01_0.IFO",
        kSample + "/VIDEO_TS/vts_01_0.ifo", lower, dir.path(), lower + "/vts_01_1.vob"}) {
    std::string error;
    auto d = read_disc(path, error);
    ASSERT_TRUE(d) << path << ": " << error;
    EXPECT_TRUE(d->vmg_read) << path;
    EXPECT_EQ(d->provider, "DVDAuthor 0.7.2") << path;
    EXPECT_EQ(d->title_sets, 1) << path;
    EXPECT_TRUE(d->problems.empty()) << path << ": " << d->problems.front();
  }
  std::string error;
  EXPECT_FALSE(read_disc(dir.path() + "/nothing-here", error));
  EXPECT_EQ(error, "Can not open " + dir.path() + "/nothing-here");
  fs::create_directories(dir.path() + "/empty");
  EXPECT_FALSE(read_disc(dir.path() + "/empty", error));
  EXPECT_EQ(error, "No VIDEO_TS.IFO or VTS_nn_0.IFO in " + dir.path() + "/empty");
  // VOBs alone are no disc: nothing says what they hold.
  fs::copy_file(kSample + "/VIDEO_TS/VTS_01_1.VOB", dir.path() + "/empty/VTS_01_1.VOB");
  EXPECT_FALSE(read_disc(dir.path() + "/empty", error));
  // A FIFO or a character device is no image and no file of a folder: the folder it
  // lies in is not looked through for a disc it does not name.
  const std::string fifo = dir.path() + "/movie.iso";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    EXPECT_FALSE(read_disc(path, error)) << path;
    EXPECT_EQ(error, "Can not open " + path + ": it is " + (path == fifo ? "a FIFO" : "a device") +
                         ", not a disc image, a VIDEO_TS folder or a file in one")
        << path;
  }
}

TEST(DiscOverview, FirstPlayCommandsInTheNavigationText) {
  std::string error;
  auto d = read_disc(kSample, error);
  ASSERT_TRUE(d) << error;
  // disc-facts: "first_play jump menu 1;"
  ASSERT_EQ(d->first_play.size(), 1u);
  EXPECT_EQ(d->first_play[0], "pre 1: 3006000100c00000 JumpSS VMGM PGC 1");
  EXPECT_EQ(d->regions, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Each menu domain has room for one stream of each kind: its attributes are read from that
// entry (dvdauthor writes the VMG menu one zeroed audio and sub-picture entry, counted 1).
TEST(DiscOverview, MenuStreamsComeFromTheMenusOwnEntries) {
  std::string error;
  auto d = read_disc(kSample, error);
  ASSERT_TRUE(d) << error;
  ASSERT_GE(d->domains.size(), 3u);
  const DiscDomain& vmgm = d->domains[0];
  EXPECT_EQ(vmgm.name, "VMG menu");
  ASSERT_EQ(vmgm.audio.size(), 1u);
  EXPECT_EQ(vmgm.audio[0].format, AudioFormat::ac3);
  EXPECT_EQ(vmgm.subpictures.size(), 1u);
  const DiscDomain& vtsm = d->domains[1];
  EXPECT_EQ(vtsm.name, "VTS 1 menu");
  EXPECT_TRUE(vtsm.audio.empty());
  const DiscDomain& vts = d->domains[2];
  ASSERT_EQ(vts.audio.size(), 2u);
  EXPECT_EQ(vts.audio[0].format, AudioFormat::ac3);
  EXPECT_EQ(vts.audio[1].format, AudioFormat::mpeg1);
  EXPECT_EQ(vts.audio[1].language, "de");
}

// The IFO with the table appended on sectors of its own, its start sector stored at sa_offset.
std::vector<std::uint8_t> with_table(std::vector<std::uint8_t> ifo, std::size_t sa_offset,
                                     const std::vector<std::uint8_t>& table) {
  ifo.resize((ifo.size() + 2047) / 2048 * 2048, 0);
  SpanWriter(ifo).put_u32(sa_offset, static_cast<std::uint32_t>(ifo.size() / 2048));
  ifo.insert(ifo.end(), table.begin(), table.end());
  return ifo;
}

// A count beyond what a disc can hold builds no more than a disc can hold: 99
// titles, 999 chapters in a title; the rest is one problem line.
TEST(DiscOverview, TitlesAndChaptersBeyondWhatADiscHoldsAreCutAndSaid) {
  auto bytes_of = [](const std::string& name) {
    std::string text = test::read_text(kSample + "/VIDEO_TS/" + name);
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  auto vmg = bytes_of("VIDEO_TS.IFO");
  auto vts = bytes_of("VTS_01_0.IFO");
  ByteWriter tt;  // 150 titles, each title 1 of title set 1
  tt.u16(150);
  tt.u16(0);
  tt.u32(8 + 12 * 150 - 1);
  for (int n = 0; n < 150; ++n) {
    for (std::uint8_t b : {0x3c, 1, 0, 3, 0, 0, 1, 1}) tt.u8(b);
    tt.u32(0);
  }
  ByteWriter ptt;  // one title unit of 2,000 chapters, each at program 1 of chain 1
  ptt.u16(1);
  ptt.u16(0);
  ptt.u32(12 + 4 * 2000 - 1);
  ptt.u32(12);
  for (int n = 0; n < 2000; ++n) ptt.u32(0x00010001);
  const auto vmg_hostile = with_table(vmg, vmgi::kTtSrptSa, tt.data());
  const auto vts_hostile = with_table(vts, vtsi::kPttSrptSa, ptt.data());
  DiscInMemory disc;
  disc.add("VIDEO_TS.IFO", vmg_hostile);
  disc.add("VTS_01_0.IFO", vts_hostile);
  DiscModel d = read_disc(disc);
  ASSERT_EQ(d.titles.size(), 99u);
  EXPECT_EQ(d.titles.back().chapters.size(), 999u);
  EXPECT_TRUE(has_problem(d,
                          "VMG_PTT_SRPT: 150 titles declared, more than the 99 a disc can "
                          "have; the first 99 are read"));
  EXPECT_TRUE(has_problem(d,
                          "VTS 1 title unit 1: 2000 chapters, more than the 999 a title can "
                          "have; the first 999 are read"));
}

TEST(DiscOverview, DamageIsAProblemLineNeverAStop) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
    std::vector<std::string> problems;
    bool vmg_read;
  };
  auto overwrite = [](const std::string& path, const std::string& bytes) {
    std::string text = test::read_text(path);
    text.replace(0, bytes.size(), bytes);
    test::write_text(path, text);
  };
  const std::vector<Case> cases = {
      {"title VOB cut short",
       [](const std::string& d) { fs::resize_file(d + "/VTS_01_1.VOB", 600000); },
       {"VTS_01_1.VOB...: 292 sectors, the IFO gives 519"},
       true},
      {"title VOB missing",
       [](const std::string& d) { fs::remove(d + "/VTS_01_1.VOB"); },
       {"VTS_01_1.VOB is missing: 3 cell(s) and 15 VOBU(s) can not be checked"},
       true},
      {"menu VOB cut short",
       [](const std::string& d) { fs::resize_file(d + "/VIDEO_TS.VOB", 2048 * 10); },
       {"VIDEO_TS.VOB: 10 sectors, the IFO gives"},
       true},
      {"VMG IFO damaged, backup whole",
       [&](const std::string& d) { overwrite(d + "/VIDEO_TS.IFO", "garbage!"); },
       {"VIDEO_TS.IFO is not a DVD-Video IFO file", "VIDEO_TS.BUP used instead of VIDEO_TS.IFO"},
       true},
      {"VMG IFO and backup damaged",
       [&](const std::string& d) {
         overwrite(d + "/VIDEO_TS.IFO", "garbage!");
         overwrite(d + "/VIDEO_TS.BUP", "garbage!");
       },
       {"VIDEO_TS.IFO is not a DVD-Video IFO file", "No video manager: title set(s) 1 read"},
       false},
      {"title set IFO cut to nothing, backup whole",
       [](const std::string& d) { fs::resize_file(d + "/VTS_01_0.IFO", 0); },
       {"VTS_01_0.IFO is not a DVD-Video IFO file", "VTS_01_0.BUP used instead of VTS_01_0.IFO"},
       true},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    std::string folder = copy_sample(dir);
    c.damage(folder);
    std::string error;
    auto d = read_disc(folder, error);
    ASSERT_TRUE(d) << c.what << ": " << error;
    EXPECT_EQ(d->vmg_read, c.vmg_read) << c.what;
    for (const std::string& p : c.problems) EXPECT_TRUE(has_problem(*d, p)) << c.what << ": " << p;
    Listing lines;
    list_disc(*d, lines);
    EXPECT_EQ(lines.lines().back().find("  "), 0u) << c.what << ": the problems end the overview";
  }
}

TEST(DiscOverview, CommandLineTextJsonAndExitStatus) {
  auto text = test::run_command(q("disc '" + kSample + "'"));
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Provider: DVDAuthor 0.7.2\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Problems: none\n"), std::string::npos) << text.out;

  auto json = test::run_command(q("disc '" + kSample + "' --json"));
  ASSERT_EQ(json.status, 0) << json.err;
  auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["provider"], "DVDAuthor 0.7.2");
  EXPECT_EQ(doc["title_sets"], 1);
  EXPECT_TRUE(doc["titles"].is_array());
  EXPECT_TRUE(doc["problems"].is_array());
  EXPECT_TRUE(doc["problems"].empty());

  auto missing = test::run_command(q("disc /nonexistent/disc"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Can not open /nonexistent/disc"), std::string::npos) << missing.err;
}

// A fuzzer's disc (VIDEO_TS.IFO, VTS_01_0.IFO, then VOBs, cut at "\n--\n") whose thousands of
// language units point at the same chains: read in well under a second, the repetition one problem
// line.
TEST(DiscOverview, LanguageUnitsRepeatingEachOtherCostOneLine) {
  auto files = test::hostile_disc_files(std::string(QUILLON_TEST_DATA) +
                                        "/hostile/overlapping-language-units.disc");
  ASSERT_GE(files.size(), 2u);
  DiscInMemory disc;
  for (auto& [name, bytes] : files) disc.add(name, bytes);
  DiscModel d = read_disc(disc);
  EXPECT_TRUE(
      has_problem(d, "lie over chains shown before; it and the units after it are not followed"));
}

TEST(StreamAttributes, RecordsAsDvdauthorWritesThem) {
  // The sample's title streams (disc-facts: ac3 0x80 en, mp2 0xc0 de, sub-picture en).
  struct Case {
    std::vector<std::uint8_t> record;
    AudioFormat format;
    int channels, rate, bits;
    const char* language;
  };
  const std::vector<Case> cases = {
      {{0x04, 0xc1, 'e', 'n', 0, 0, 0, 0}, AudioFormat::ac3, 2, 48000, 0, "en"},
      {{0x44, 0x41, 'd', 'e', 0, 0, 0, 0}, AudioFormat::mpeg1, 2, 48000, 0, "de"},
      {{0x84, 0x01, 'f', 'r', 0, 0, 0, 0}, AudioFormat::lpcm, 2, 48000, 16, "fr"},
      {{0x80, 0x85, 0, 0, 0, 0, 0, 0}, AudioFormat::lpcm, 6, 48000, 24, ""},
      {{0xc4, 0x05, 'E', 'N', 0, 3, 0, 0}, AudioFormat::dts, 6, 48000, 0, "en"},
  };
  for (const Case& c : cases) {
    AudioAttributes a = decode_audio_attributes(c.record);
    EXPECT_EQ(a.format, c.format) << audio_format_name(c.format);
    EXPECT_EQ(a.channels, c.channels) << audio_format_name(c.format);
    EXPECT_EQ(a.sample_rate, c.rate);
    EXPECT_EQ(a.bits, c.bits);
    EXPECT_EQ(a.language, c.language);
  }
  EXPECT_EQ(audio_extension_name(decode_audio_attributes(cases[4].record).extension),
            "director's comments");
  EXPECT_EQ(decode_subpicture_attributes(std::vector<std::uint8_t>{1, 0, 'e', 'n', 0, 0}).language,
            "en");
  EXPECT_EQ(decode_audio_attributes(std::vector<std::uint8_t>{0x04, 0xc1}).format,
            AudioFormat::unknown)
      << "a record cut short names nothing";
  EXPECT_EQ(audio_stream_base(AudioFormat::dts), 0x88);
  EXPECT_EQ(language_name("de"), "German");
}

TEST(StreamAttributes, PlaybackTimesHonourTheFrameRate) {
  struct Case {
    std::uint32_t bcd;
    std::uint64_t ms;
  };
  const std::vector<Case> cases = {
      {0x00000640, 6000},     // 6 s at 25 fps
      {0x00000652, 6480},     // 6 s 12 frames at 25 fps
      {0x010203c0, 3723000},  // 1:02:03 at 29.97 fps
      {0x000001d5, 1501},     // 1 s 15 frames at 29.97 fps: 500.5 ms
      {0x00000115, 1000},     // illegal rate bits: frames not counted
  };
  for (const Case& c : cases) EXPECT_EQ(decode_playback_time(c.bcd).ms, c.ms) << std::hex << c.bcd;
  EXPECT_EQ(format_milliseconds(3723456), "1:02:03.456");
}

}  // namespace
}  // namespace quillon
