// The command line end to end, on the committed sample disc and small fixtures.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "app/file_commands.h"
#include "support/pack_builder.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::run_command;

std::string q(const std::string& args) {
  return std::string(QUILLON_BINARY) + " " + args;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

const std::string kTitleVob = test::sample_path("VTS_01_1.VOB");

TEST(Cli, ListWithoutOptionsPrintsWhatOpenShows) {
  auto r = run_command(q("list '" + kTitleVob + "'"));
  ASSERT_EQ(r.status, 0) << r.err;
  test::TestSession t;
  open_path(t.session(), kTitleVob, false);
  EXPECT_EQ(split_lines(r.out), t.lines());
  EXPECT_EQ(r.err, "");
}

TEST(Cli, ListFirstAndCountShowThatWindow) {
  auto r = run_command(q("list '" + kTitleVob + "' --first 500 --count 30"));
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = split_lines(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().substr(0, 6), "000500");
  // 519 records: the window is cut at the end of the file.
  std::string last_record;
  for (const auto& l : lines)
    if (l[0] != ' ' && l[0] != '*') last_record = l.substr(0, 6);
  EXPECT_EQ(last_record, "000518");
}

// Counts the packs of a program stream by their stream ids, reading each PES
// header by its header_data_length: a different road from the listing's own.
std::map<std::string, int> independent_count(const std::string& path) {
  std::string data = test::read_text(path);
  std::map<std::string, int> kinds;
  auto u8 = [&](std::size_t i) { return static_cast<std::uint8_t>(data[i]); };
  for (std::size_t off = 0; off + 2048 <= data.size(); off += 2048) {
    std::size_t p = off + 14;
    if (u8(p + 3) == 0xBB) p += 6 + (u8(p + 4) << 8 | u8(p + 5));
    std::uint8_t id = u8(p + 3);
    if (id == 0xBF) {
      ++kinds["Navigations"];
    } else if (id >= 0xE0 && id <= 0xEF) {
      ++kinds["Video"];
    } else if (id >= 0xC0 && id <= 0xDF) {
      ++kinds["MPEG"];
    } else if (id == 0xBE) {
      ++kinds["padding"];
    } else if (id == 0xBD) {
      std::uint8_t sub = u8(p + 9 + u8(p + 8));
      if (sub >= 0x20 && sub <= 0x3F)
        ++kinds["Subpicture"];
      else if (sub >= 0x80 && sub <= 0x87)
        ++kinds["AC-3"];
      else if (sub >= 0xA0 && sub <= 0xA7)
        ++kinds["PCM"];
      else
        ++kinds["other"];
    } else {
      ++kinds["other"];
    }
  }
  return kinds;
}

TEST(Cli, ListAllAgreesWithAnIndependentCountOfThePacks) {
  for (const char* name : {"VTS_01_1.VOB", "VIDEO_TS.VOB"}) {
    std::string path = test::sample_path(name);
    auto r = run_command(q("list --all '" + path + "'"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, int> listed;
    int records = 0;
    for (const auto& l : split_lines(r.out)) {
      if (l.rfind(" -> Video", 0) == 0 || l[0] == '*') continue;
      ++records;
      std::string word = l.substr(7, l.find(' ', 7) - 7);
      if (word == "SCR") word = "padding";
      ++listed[word];
    }
    EXPECT_EQ(std::uint64_t(records) * 2048, test::read_text(path).size()) << name;
    EXPECT_EQ(listed, independent_count(path)) << name;
    EXPECT_GT(listed["Video"], 0);
    EXPECT_GT(listed["Navigations"], 0);
  }
}

TEST(Cli, ListAllOnTheTitleFindsEveryStream) {
  auto r = run_command(q("list --all '" + kTitleVob + "'"));
  EXPECT_NE(r.out.find(" AC-3 Audio  SCR"), std::string::npos);
  EXPECT_NE(r.out.find(" MPEG Audio channel 0 Pack SCR"), std::string::npos);
  EXPECT_NE(r.out.find(" Subpicture  SCR"), std::string::npos);
  EXPECT_NE(r.out.find(" -> Video: Frame number 0 Frame type 1 GOP"), std::string::npos);
  EXPECT_EQ(r.out.find("Illegal"), std::string::npos);
}

TEST(Cli, HexAndDetailsOfOneRecord) {
  auto hex = run_command(q("hex '" + kTitleVob + "' 2"));
  ASSERT_EQ(hex.status, 0) << hex.err;
  auto lines = split_lines(hex.out);
  ASSERT_EQ(lines.size(), 130u);
  EXPECT_EQ(lines[0], "Hex display of record 2 at file address 4096");
  EXPECT_EQ(lines[2].substr(0, 20), "0000 -> 00 00 01 BA ");

  auto details = run_command(q("details '" + kTitleVob + "' 0"));
  ASSERT_EQ(details.status, 0) << details.err;
  lines = split_lines(details.out);
  ASSERT_GT(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Details display of record 0 at file address 0");
  EXPECT_EQ(lines[1], "  VOB Navigations Pack Details");
  EXPECT_EQ(lines[3], "pack_start_code 1ba");
  EXPECT_NE(details.out.find("system_header_start_code 1bb"), std::string::npos);
  EXPECT_NE(details.out.find("    program_mux_rate = 25200, 1260000 BPS 10080000 bps"),
            std::string::npos);
}

TEST(Cli, ErrorsGoToStandardErrorAsCaptionAndText) {
  test::TempDir dir;
  auto missing = run_command(q("list '" + dir.file("none.vob") + "'"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "File selection error!: Can not open " + dir.file("none.vob") + "\n");
  EXPECT_EQ(missing.out, "");

  std::string txt = dir.file("notes.txt");
  test::write_text(txt, "hello");
  auto unknown = run_command(q("list '" + txt + "'"));
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err, "File selection error!: This file type, " + txt +
                             ", is unknown or not currently supported\n");

  std::string odd = dir.file("odd.vob");
  test::write_records(odd, {test::PackBuilder().pes(0xBE).build()});
  test::write_text(odd, test::read_text(odd) + "x");
  auto illegal = run_command(q("list '" + odd + "'"));
  EXPECT_EQ(illegal.status, 0) << "a warning: the listing is complete";
  EXPECT_EQ(illegal.err, "File format error!: Selected VOB file " + odd + " has illegal length\n");
  EXPECT_EQ(split_lines(illegal.out).size(), 2u) << "listed all the same, with the partial record";

  auto beyond = run_command(q("hex '" + kTitleVob + "' 519"));
  EXPECT_EQ(beyond.status, 1);
  EXPECT_NE(beyond.err.find("519"), std::string::npos);
}

TEST(Cli, UsageErrorsHelpAndVersion) {
  struct Case {
    const char* args;
    int status;
  } cases[] = {{"list", 2},
               {"list a.vob b.vob", 2},
               {"list a.vob --count", 2},
               {"list a.vob --count x", 2},
               {"list a.vob --count 3 --all", 2},
               {"list a.vob --bogus", 2},
               {"hex a.vob", 2},
               {"hex a.vob -3", 2},
               {"frobnicate x", 2},
               {"--bogus", 2},
               {"--help", 0},
               {"list --help", 0},
               {"--version", 0}};
  for (const Case& c : cases) {
    auto r = run_command(q(c.args));
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
  }
  auto help = run_command(q("--help"));
  EXPECT_NE(help.out.find("quillon list FILE [--first N] [--count N | --all]"), std::string::npos);
  EXPECT_EQ(run_command(q("--version")).out.rfind("quillon ", 0), 0u);
}

}  // namespace
}  // namespace quillon
