// Every command dvdauthor compiles for the generator's --commands disc, read back through the
// command line's chain views and navigation-pack Details and compared, command by command,
// with the XML statement it came from. The XML is the reference: each row names the
// statement and what it says in words, and the statements of a row list must join to the
// very commands disc-facts.txt says went into the disc.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "support/built_disc.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

bool have_tool(const std::string& name) {
  return test::run_command("command -v " + name).status == 0;
}

void need_generator() {
  for (const char* t : {"ffmpeg", "spumux", "dvdauthor"})
    if (!have_tool(t)) GTEST_SKIP() << t << " is not installed (tools/bootstrap installs it)";
}

std::string quillon(const std::string& dir, const std::string& args) {
  test::CommandResult r = test::run_command("cd '" + dir + "' && " + QUILLON_BINARY + " " + args);
  EXPECT_EQ(r.status, 0) << args << ": " << r.err;
  return r.out;
}

// "pre: TEXT", "post: TEXT", "cell: TEXT" for each command line of a chain view, in order.
std::vector<std::string> chain_commands(const std::string& view) {
  static const std::regex group(R"(There are \d+ (Pre|Post|Cell) Commands)");
  static const std::regex command(R"(^ +\d+: [0-9a-f]{16} (.*)$)");
  std::vector<std::string> out;
  std::string current;
  std::istringstream in(view);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, group))
      current = m[1] == "Pre" ? "pre" : m[1] == "Post" ? "post" : "cell";
    else if (std::regex_match(line, m, command))
      out.push_back(current + ": " + m[1].str());
  }
  return out;
}

struct Row {
  const char* group;               // pre, post
  std::string xml;                 // the statement; "" for what dvdauthor adds on its own
  std::vector<std::string> texts;  // the commands it compiles to, in words
};

std::vector<std::string> expected_commands(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const Row& r : rows)
    for (const std::string& t : r.texts) out.push_back(std::string(r.group) + ": " + t);
  return out;
}

// The statements of the rows, joined as disc-facts.txt writes them.
std::string statements(const std::vector<Row>& rows, const char* group) {
  std::string out;
  for (const Row& r : rows)
    if (r.group == std::string(group) && !r.xml.empty()) out += (out.empty() ? "" : " ") + r.xml;
  return out;
}

const std::vector<Row> kFirstPlay = {
    {"pre", "g0 = 7;", {"g0 = 7"}},
    {"pre", "g1 = g0;", {"g1 = g0"}},
    {"pre", "g2 = 3;", {"g2 = 3"}},
    {"pre", "g1 += g2;", {"g1 += g2"}},
    {"pre", "g1 -= 1;", {"g1 -= 1"}},
    {"pre", "g1 *= 2;", {"g1 *= 2"}},
    {"pre", "g1 /= 3;", {"g1 /= 3"}},
    {"pre", "g1 %= 5;", {"g1 %= 5"}},
    {"pre", "g1 &= 6;", {"g1 &= 6"}},
    {"pre", "g1 |= 8;", {"g1 |= 8"}},
    {"pre", "g1 ^= 15;", {"g1 ^= 15"}},
    {"pre", "g3 = random(6);", {"g3 = random(6)"}},
    {"pre", "g4 = s8;", {"g4 = s8 [highlighted button]"}},
    {"pre", "jump menu 1;", {"JumpSS VMGM PGC 1"}},
};

// VMGM menu PGC 1, the menu with buttons: dvdauthor highlights button 1 on entry and puts
// the second half of buttons 2 and 3 (g1 = N; jump titleset 1 menu;) into the post
// commands, reached through g15.
const std::vector<Row> kVmgmMenu = {
    {"pre", "", {"SetHL_BTNN s8 [highlighted button] = 1024 (button 1)"}},
    {"post",
     "",
     {"g14 = g15", "g15 = 0", "if (g14 == 2) Goto line 6", "if (g14 == 3) Goto line 8", "Exit"}},
    {"post", "", {"g1 = 2", "JumpSS title set 1 root menu, title 1 of the set"}},
    {"post", "", {"g1 = 3", "JumpSS title set 1 root menu, title 1 of the set"}},
};

// VMGM menu PGC 2, commands only.
const std::vector<Row> kVmgmCommands = {
    {"pre", "if (g1 == g2) jump title 1;", {"if (g1 == g2) JumpTT title 1"}},
    {"pre", "if (g1 ne g3) jump menu 1;", {"if (g1 != g3) JumpSS VMGM PGC 1"}},
    {"pre",
     "if (g1 ge g4) jump titleset 1 menu;",
     {"if (g1 >= g4) JumpSS title set 1 root menu, title 1 of the set"}},
    {"pre", "if (g1 gt g5) jump vmgm menu 1;", {"if (g1 > g5) JumpSS VMGM PGC 1"}},
    {"pre", "if (g1 le g6) jump menu 2;", {"if (g1 <= g6) JumpSS VMGM PGC 2"}},
    {"pre", "if (g1 lt g7) jump pgc 1;", {"if (g1 < g7) LinkPGCN PGC 1"}},
    // A jump can only compare two registers: against a number dvdauthor goes round it.
    {"pre", "if (g1 == 2) jump menu 1;", {"if (g1 != 2) Goto line 9", "JumpSS VMGM PGC 1"}},
    {"pre",
     "if (s1 == 1) jump menu 1;",
     {"if (s1 [audio stream] != 1) Goto line 11", "JumpSS VMGM PGC 1"}},
    {"pre", "if (g1 ne 3) g2 = 4;", {"if (g1 != 3) g2 = 4"}},
    {"pre", "if (g1 ge 4) g2 = g3;", {"if (g1 >= 4) g2 = g3"}},
    {"post", "", {"Exit"}},
};

const std::vector<Row> kVtsmRoot = {
    {"pre",
     "if (g1 == 2) jump title 1 chapter 2;",
     {"if (g1 != 2) Goto line 3", "JumpVTS_PTT title 1 chapter 2 of this title set"}},
    {"pre",
     "if (g1 == 3) jump title 1 chapter 3;",
     {"if (g1 != 3) Goto line 5", "JumpVTS_PTT title 1 chapter 3 of this title set"}},
    {"pre", "jump title 1 chapter 1;", {"JumpVTS_PTT title 1 chapter 1 of this title set"}},
    {"post", "", {"Exit"}},
};

const std::vector<Row> kVtsmAudio = {
    // Two stream settings in a row become one SetSTN.
    {"pre",
     "audio = 1; subtitle = 65;",
     {"SetSTN s1 [audio stream] = 1, s2 [sub-picture stream] = 65 (stream 1, shown)"}},
    {"pre",
     "audio = g2; subtitle = g3;",
     {"SetSTN s1 [audio stream] = g2, s2 [sub-picture stream] = g3"}},
    {"pre", "button = 2048;", {"SetHL_BTNN s8 [highlighted button] = 2048 (button 2)"}},
    {"pre", "button = g5;", {"SetHL_BTNN s8 [highlighted button] = g5"}},
    {"pre", "jump title 1 chapter 2;", {"JumpVTS_PTT title 1 chapter 2 of this title set"}},
    {"post", "", {"Exit"}},
};

// The chapter menu dvdauthor adds to every title set menu unit.
const std::vector<Row> kVtsmChapters = {{"pre", "", {"LinkPGCN PGC 1"}}};

const std::vector<Row> kTitlePost = {
    {"post",
     "if (g4 == 1) call menu entry audio resume 2;",
     {"if (g4 != 1) Goto line 3", "CallSS VTSM audio menu, resume cell 2"}},
    // Without a resume cell, a call in post commands resumes at cell 1.
    {"post", "call vmgm menu 1;", {"CallSS VMGM PGC 1, resume cell 1"}},
};

template <typename... Lists>
std::vector<Row> joined(const Lists&... lists) {
  std::vector<Row> out;
  (out.insert(out.end(), lists.begin(), lists.end()), ...);
  return out;
}

TEST(CommandText, EveryCompiledCommandSaysWhatItsXmlSays) {
  need_generator();
  test::BuiltDisc disc = test::built_disc("--commands");
  ASSERT_EQ(disc.error, "");
  test::DiscFacts facts = test::DiscFacts::read(disc.dir);
  ASSERT_EQ(facts.error(), "");

  // The rows hold the statements the disc was made from.
  EXPECT_EQ(statements(kFirstPlay, "pre"), facts.value("first_play"));
  const test::DiscFacts::Menu* vmgm2 = facts.menu("vmgm", "en", 2);
  const test::DiscFacts::Menu* root = facts.menu("vts1", "en", 1);
  const test::DiscFacts::Menu* audio = facts.menu("vts1", "en", 2);
  const test::DiscFacts::Pgc* title = facts.pgc(1, 1);
  ASSERT_TRUE(vmgm2 && root && audio && title);
  EXPECT_EQ(statements(kVmgmCommands, "pre"), vmgm2->pre);
  EXPECT_EQ(statements(kVtsmRoot, "pre"), root->pre);
  EXPECT_EQ(statements(kVtsmAudio, "pre"), audio->pre);
  EXPECT_EQ(audio->entry, "audio");
  EXPECT_EQ(statements(kTitlePost, "post"), title->post);

  struct View {
    const char* ifo;
    const char* table;
    std::vector<Row> rows;
  };
  const View views[] = {
      {"VIDEO_TS.IFO", "VMGI_MAT", kFirstPlay},
      {"VIDEO_TS.IFO", "VMGM_LUI", joined(kVmgmMenu, kVmgmCommands)},
      {"VTS_01_0.IFO", "VTSM_LUI", joined(kVtsmRoot, kVtsmAudio, kVtsmChapters)},
      {"VTS_01_0.IFO", "VTS_PGCITI", kTitlePost},
  };
  for (const View& v : views) {
    std::string view = quillon(disc.dir, std::string("table VIDEO_TS/") + v.ifo + " " + v.table);
    EXPECT_EQ(chain_commands(view), expected_commands(v.rows)) << v.ifo << " " << v.table;
  }
}

// Button commands live in the navigation packs of the menu; the disc overview prints the
// chains' commands too.
TEST(CommandText, ButtonCommandsAndTheOverview) {
  need_generator();
  test::BuiltDisc disc = test::built_disc("--commands");
  ASSERT_EQ(disc.error, "");
  test::DiscFacts facts = test::DiscFacts::read(disc.dir);
  const test::DiscFacts::Menu* menu = facts.menu("vmgm", "en", 1);
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->buttons.size(), 3u);
  // Button 1 jumps itself; buttons 2 and 3 set g15 and go to the post commands, which do
  // the rest of their XML (kVmgmMenu).
  EXPECT_EQ(menu->buttons[0].command, "jump title 1;");
  EXPECT_EQ(menu->buttons[1].command, "g1 = 2; jump titleset 1 menu;");
  EXPECT_EQ(menu->buttons[2].command, "g1 = 3; jump titleset 1 menu;");
  std::vector<std::string> want = {"JumpTT title 1",
                                   "g15 = 2; LinkTailPGC (post commands of this PGC)",
                                   "g15 = 3; LinkTailPGC (post commands of this PGC)"};
  while (want.size() < 18) want.push_back("No Operation");

  std::string details = quillon(disc.dir, "details VIDEO_TS/VIDEO_TS.VOB 0");
  static const std::regex nav(R"(^      Nav cmd: [0-9a-f]{16} (.*)$)");
  std::vector<std::string> got;
  std::istringstream in(details);
  std::smatch m;
  for (std::string line; std::getline(in, line);)
    if (std::regex_match(line, m, nav)) got.push_back(m[1]);
  EXPECT_EQ(got, want);

  // The overview shows the first play's commands.
  std::string overview = quillon(disc.dir, "disc VIDEO_TS");
  static const std::regex first(R"(^First play: pre \d+: [0-9a-f]{16} (.*)$)");
  std::vector<std::string> first_play;
  std::istringstream lines(overview);
  for (std::string line; std::getline(lines, line);)
    if (std::regex_match(line, m, first)) first_play.push_back("pre: " + m[1].str());
  EXPECT_EQ(first_play, expected_commands(kFirstPlay));
}

// No command that dvdauthor writes on any of these discs reads as reserved: the decoder
// knows every form dvdauthor uses, unused bits included.
TEST(CommandText, NothingOnTheGeneratorDiscsIsReserved) {
  need_generator();
  for (const char* options : {"", "--commands", "--sets --menus"}) {
    test::BuiltDisc disc = test::built_disc(options);
    ASSERT_EQ(disc.error, "") << options;
    int commands = 0;
    for (const auto& e : std::filesystem::directory_iterator(disc.video_ts())) {
      std::string ifo = e.path().filename().string();
      if (ifo.size() < 4 || ifo.substr(ifo.size() - 4) != ".IFO") continue;
      bool vmg = ifo == "VIDEO_TS.IFO";
      for (const char* table : vmg ? std::vector<const char*>{"VMGI_MAT", "VMGM_LUI"}
                                   : std::vector<const char*>{"VTSM_LUI", "VTS_PGCITI"}) {
        test::CommandResult r = test::run_command("cd '" + disc.dir + "' && " + QUILLON_BINARY +
                                                  " table VIDEO_TS/" + ifo + " " + table);
        for (const std::string& c : chain_commands(r.out)) {
          ++commands;
          EXPECT_EQ(c.find("Reserved"), std::string::npos) << options << " " << ifo << ": " << c;
        }
      }
    }
    EXPECT_GT(commands, 10) << options;
    std::string overview = quillon(disc.dir, "disc VIDEO_TS");
    EXPECT_EQ(overview.find("Reserved"), std::string::npos) << options << "\n" << overview;
  }
}

}  // namespace
}  // namespace quillon
