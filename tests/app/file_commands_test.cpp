// Open, settings, scrolling, HEX and Details on the one open file.
#include "app/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/profile_file.h"
#include "session/settings.h"
#include "support/pack_builder.h"
#include "support/session_fixture.h"

namespace quillon {
namespace {

using test::PackBuilder;
using test::Record;
using test::TestSession;

// A stream of n padding packs whose SCR base is the record number, so every line names its record
// twice.
std::vector<Record> numbered(std::uint32_t n) {
  std::vector<Record> out;
  for (std::uint32_t i = 0; i < n; ++i) out.push_back(PackBuilder().scr(i, 0).pes(0xBE).build());
  return out;
}

class OpenedStream : public ::testing::Test {
 protected:
  void open(std::uint32_t records) {
    path = t.dir.file("v.vob");
    test::write_records(path, numbered(records));
    t.shell.answer_file(path);
    open_file_command(t.session());
  }
  std::uint32_t first_listed() { return std::stoul(t.lines().front().substr(0, 6)); }
  std::uint32_t last_listed() { return std::stoul(t.lines().back().substr(0, 6)); }
  void scroll(ScrollCode code, int pos = 0) { on_vertical_scroll(t.session(), code, pos); }
  TestSession t;
  std::string path;
};

TEST_F(OpenedStream, OpenListsTheFirstPageAndSetsTheBar) {
  open(100);
  EXPECT_TRUE(t.shell.messages.empty());
  ASSERT_EQ(t.lines().size(), 16u);
  EXPECT_EQ(t.lines()[0], "000000 SCR 0.000");
  EXPECT_EQ(t.lines()[15], "000015 SCR 15.000");
  EXPECT_TRUE(t.session().app.scroll.shown);
  EXPECT_EQ(t.session().app.scroll.min, 1);
  EXPECT_EQ(t.session().app.scroll.max, 6);
  EXPECT_EQ(t.session().app.scroll.thumb, 1);
  EXPECT_EQ(t.file().current_record, 16u);
  EXPECT_EQ(t.file().record_count, 100u);
  EXPECT_EQ(t.file().file_name, "v.vob");
  EXPECT_EQ(t.file().directory, t.dir.path());
  // The dialog was asked with the filter of the Open command, for an existing file.
  ASSERT_EQ(t.shell.dialogs.size(), 1u);
  EXPECT_TRUE(has_flags(t.shell.dialogs[0].flags, FileDialogFlag::file_must_exist));
  EXPECT_EQ(t.shell.dialogs[0].filter, kOpenFilter);
}

TEST_F(OpenedStream, ScrollingByPagesAndLines) {
  open(100);
  scroll(ScrollCode::page_down);
  EXPECT_EQ(first_listed(), 16u);
  EXPECT_EQ(last_listed(), 31u);
  EXPECT_EQ(t.session().app.scroll.thumb, 2);
  scroll(ScrollCode::line_down);
  EXPECT_EQ(first_listed(), 17u);
  EXPECT_EQ(last_listed(), 32u);
  EXPECT_EQ(t.session().app.scroll.thumb, 2);
  for (int i = 0; i < 15; ++i) scroll(ScrollCode::line_down);
  EXPECT_EQ(first_listed(), 32u);
  EXPECT_EQ(last_listed(), 47u);
  EXPECT_EQ(t.session().app.scroll.thumb, 3);
  // Line down stops when the window reaches the end.
  for (int i = 0; i < 200; ++i) scroll(ScrollCode::line_down);
  EXPECT_EQ(first_listed(), 84u);
  EXPECT_EQ(last_listed(), 99u);
  // Page up from a window within the first page shows the first page.
  TestSession other;
  std::string p = other.dir.file("w.vob");
  test::write_records(p, numbered(100));
  open_path(other.session(), p, false);
  on_vertical_scroll(other.session(), ScrollCode::line_down, 0);
  on_vertical_scroll(other.session(), ScrollCode::line_up, 0);
  on_vertical_scroll(other.session(), ScrollCode::page_up, 0);
  EXPECT_EQ(other.lines().front().substr(0, 6), "000000");
  EXPECT_EQ(other.session().app.scroll.thumb, 1);
}

TEST_F(OpenedStream, ThumbMovesShowOnEndScroll) {
  open(100);
  scroll(ScrollCode::thumb_position, 4);
  EXPECT_EQ(first_listed(), 0u) << "nothing shown before the end of the scroll";
  scroll(ScrollCode::end_scroll);
  EXPECT_EQ(first_listed(), 48u);
  EXPECT_EQ(last_listed(), 63u);
  EXPECT_EQ(t.session().app.scroll.thumb, 4);
  // An end-scroll without a thumb move does nothing.
  t.listing().clear();
  scroll(ScrollCode::end_scroll);
  EXPECT_TRUE(t.lines().empty());
}

TEST_F(OpenedStream, HexFromASelectedLineAndBack) {
  open(100);
  // HEX with no line selected does nothing.
  hex_command(t.session());
  EXPECT_FALSE(t.file().hex_mode);
  scroll(ScrollCode::page_down);
  scroll(ScrollCode::page_down);  // records 32-47
  ASSERT_TRUE(t.listing().select(5));
  hex_command(t.session());
  EXPECT_TRUE(t.file().hex_mode);
  EXPECT_EQ(t.file().current_record, 37u);
  EXPECT_EQ(t.lines()[0], "Hex display of record 37 at file address 75776");
  // In hex mode a line move shows the next record.
  scroll(ScrollCode::line_down);
  EXPECT_EQ(t.lines()[0], "Hex display of record 38 at file address 77824");
  scroll(ScrollCode::line_up);
  // HEX again lists the page that ends with the record last shown.
  hex_command(t.session());
  EXPECT_FALSE(t.file().hex_mode);
  EXPECT_EQ(first_listed(), 22u);
  EXPECT_EQ(last_listed(), 37u);
  // Details does nothing while hex mode is on, and the other way round.
  t.listing().select(0);
  hex_command(t.session());
  details_command(t.session());
  EXPECT_FALSE(t.file().details_mode);
  hex_command(t.session());
  t.listing().select(0);
  details_command(t.session());
  EXPECT_TRUE(t.file().details_mode);
  hex_command(t.session());
  EXPECT_FALSE(t.file().hex_mode);
}

TEST_F(OpenedStream, LinesThatNameNoRecordShowRecordZero) {
  open(20);
  t.listing().clear();
  t.listing().add_line(" -> Video: Frame number 2 Frame type 1");
  t.listing().select(0);
  hex_command(t.session());
  EXPECT_EQ(t.lines()[0], "Hex display of record 0 at file address 0");
  // Going back from record 0 shows the first page.
  hex_command(t.session());
  EXPECT_EQ(first_listed(), 0u);
  EXPECT_EQ(t.file().current_record, 16u);
}

TEST_F(OpenedStream, DetailsFromASelectedLineAndBack) {
  open(40);
  ASSERT_TRUE(t.listing().select(3));
  details_command(t.session());
  EXPECT_TRUE(t.file().details_mode);
  EXPECT_EQ(t.lines()[0], "Details display of record 3 at file address 6144");
  scroll(ScrollCode::line_down);
  EXPECT_EQ(t.lines()[0], "Details display of record 4 at file address 8192");
  details_command(t.session());
  EXPECT_FALSE(t.file().details_mode);
  EXPECT_EQ(first_listed(), 0u);
  EXPECT_EQ(last_listed(), 15u);
}

TEST_F(OpenedStream, HexViewDoesNotStepPastTheLastRecord) {
  open(17);
  scroll(ScrollCode::line_down);  // window 1-16
  t.listing().select(15);         // record 16, the last
  hex_command(t.session());
  EXPECT_EQ(t.file().current_record, 16u);
  scroll(ScrollCode::line_down);
  EXPECT_EQ(t.file().current_record, 16u);
  EXPECT_EQ(t.lines()[0], "Hex display of record 16 at file address 32768");
}

TEST_F(OpenedStream, ClearLeavesTheFileOpen) {
  open(40);
  clear_command(t.session());
  EXPECT_TRUE(t.lines().empty());
  EXPECT_TRUE(t.file().is_open());
  scroll(ScrollCode::page_down);
  EXPECT_EQ(first_listed(), 16u);
}

TEST_F(OpenedStream, CancellingOpenLeavesNoFileAndAnEmptyListing) {
  open(40);
  t.shell.answer_file(std::nullopt);
  open_file_command(t.session());
  EXPECT_FALSE(t.file().is_open());
  EXPECT_TRUE(t.lines().empty());
}

TEST(Open, KindsByTheLastThreeCharacters) {
  struct Case {
    const char* path;
    FileKind kind;
  } cases[] = {
      {"A.VOB", FileKind::vob},      {"a.Vob", FileKind::vob}, {"xvob", FileKind::vob},
      {"a.vob.bak", FileKind::none}, {"t.M2P", FileKind::m2p}, {"VIDEO_TS.IFO", FileKind::ifo},
      {"x.sup", FileKind::sup},      {"ob", FileKind::none},   {"", FileKind::none}};
  for (const Case& c : cases) EXPECT_EQ(kind_of_path(c.path), c.kind) << c.path;
}

TEST(Open, Failures) {
  TestSession t;
  open_path(t.session(), t.dir.file("missing.vob"), false);
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].text, "Can not open " + t.dir.file("missing.vob"));
  EXPECT_EQ(t.shell.messages[0].caption, "File selection error!");
  EXPECT_FALSE(t.file().is_open());

  std::string bak = t.dir.file("a.vob.bak");
  test::write_text(bak, "x");
  open_path(t.session(), bak, false);
  ASSERT_EQ(t.shell.messages.size(), 2u);
  EXPECT_EQ(t.shell.messages[1].text,
            "This file type, " + bak + ", is unknown or not currently supported");
  EXPECT_EQ(t.shell.messages[1].caption, "File selection error!");
  EXPECT_TRUE(t.file().is_open()) << "the file stays open with kind none";
  EXPECT_EQ(t.file().kind, FileKind::none);

  std::string odd = t.dir.file("odd.vob");
  test::write_text(odd, std::string(2049, '\0'));
  open_path(t.session(), odd, false);
  ASSERT_EQ(t.shell.messages.size(), 3u);
  EXPECT_EQ(t.shell.messages[2].text, "Selected VOB file " + odd + " has illegal length");
  EXPECT_EQ(t.shell.messages[2].caption, "File format error!");
  EXPECT_EQ(t.file().record_count, 1u);
}

TEST(Open, ProgramStreamsOfKindM2pAreListedLikeVob) {
  TestSession t;
  std::string p = t.dir.file("s.M2P");
  test::write_records(p, numbered(20));
  open_path(t.session(), p, false);
  EXPECT_EQ(t.file().kind, FileKind::m2p);
  EXPECT_EQ(t.lines().size(), 16u);
  EXPECT_EQ(record_address(t.file(), 3), 6144u);
}

TEST(Settings, FirstOpenWritesTheDefaultThenTheChosenDirectory) {
  TestSession t;
  const std::string ini = t.session().app.config.settings_path;
  std::string sub = t.dir.file("dvd");
  ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
  std::string vob = sub + "/vts_01_1.vob";
  test::write_records(vob, numbered(1));
  t.shell.answer_file(vob);
  open_file_command(t.session());
  // The dialog started in the default directory, and the chosen directory is now stored.
  ASSERT_EQ(t.shell.dialogs.size(), 1u);
  EXPECT_EQ(t.shell.dialogs[0].initial_dir, t.dir.path());
  ProfileFile f;
  ASSERT_TRUE(f.load(ini));
  EXPECT_EQ(f.get("quillon", "qlln_path", "?"), sub);
  // The next Open starts there.
  t.shell.answer_file(std::nullopt);
  open_file_command(t.session());
  EXPECT_EQ(t.shell.dialogs[1].initial_dir, sub);
}

TEST(Settings, ValueBeginningWithZeroCountsAsMissing) {
  TestSession t;
  const std::string ini = t.session().app.config.settings_path;
  test::write_text(t.dir.file("x"), "");
  ::mkdir(t.dir.file("config").c_str(), 0700);
  ::mkdir(t.dir.file("config/falvane").c_str(), 0700);
  test::write_text(ini, "[Quillon]\nQLLN_PATH=0ld/dir\n");
  std::string value = "/default";
  read_setting(t.session(), kPathKey, value);
  EXPECT_EQ(value, "/default");
  ProfileFile f;
  f.load(ini);
  EXPECT_EQ(f.get("quillon", "qlln_path", "?"), "/default");
  write_setting(t.session(), "/media/dvd/VIDEO_TS/VTS_01_1.VOB", kPathKey);
  value = "/default";
  read_setting(t.session(), kPathKey, value);
  EXPECT_EQ(value, "/media/dvd/VIDEO_TS");
  write_setting(t.session(), "/x.vob", kPathKey);
  read_setting(t.session(), kPathKey, value);
  EXPECT_EQ(value, "/");
}

TEST(Settings, ConfigPathFollowsXdgConfigHome) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg-test", 1);
  EXPECT_EQ(default_config().settings_path, "/tmp/cfg-test/falvane/falvane.ini");
  ::unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(default_config().settings_path, std::string(home) + "/.config/falvane/falvane.ini");
  }
  if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

TEST(Scrolling, IfoAndSupFilesAreNotPagedAsRecords) {
  for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO"}) {
    test::TestSession t;
    open_path(t.session(), test::sample_path(name), false);
    ASSERT_FALSE(t.lines().empty());
    // The management table's details, which a scroll must not replace with record details.
    ASSERT_TRUE(t.listing().select(0));
    details_command(t.session());
    ASSERT_TRUE(t.file().details_mode);
    auto page = t.lines();
    for (ScrollCode code :
         {ScrollCode::line_down, ScrollCode::page_down, ScrollCode::line_up, ScrollCode::page_up}) {
      on_vertical_scroll(t.session(), code, 0);
    }
    on_vertical_scroll(t.session(), ScrollCode::thumb_position, 3);
    on_vertical_scroll(t.session(), ScrollCode::end_scroll, 0);
    EXPECT_EQ(t.lines(), page) << name;
  }
}

}  // namespace
}  // namespace quillon
