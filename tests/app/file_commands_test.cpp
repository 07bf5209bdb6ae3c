// Open, settings, scrolling, HEX and Details on the one open file.
#include "app/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/go_to.h"
#include "app/ifo_commands.h"
#include "app/recent_files.h"
#include "app/written.h"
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

namespace quillon {
namespace {

TEST(RecordOfLine, ReadsTheWholeNumberALineBeginsWith) {
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"000037 Video  SCR 1.000", 37},
      {"1572863 Video  SCR 1.000", 1572863},  // seven digits from record 1,000,000 on
      {"4294967296Illegal pack_start_code 0", 4294967296ULL},
      {" -> Video: Frame number 0 Frame type 1 GOP", 0},
      {"****** SCR Clock Error on next", 0},
      {"", 0},
      {"-5 x", 0},
  };
  for (const auto& [line, record] : cases) EXPECT_EQ(record_of_line(line), record) << line;
}

TEST(Open, EachFileStartsInItsOwnViewAndIsRemembered) {
  TestSession t;
  const std::string vob = t.dir.file("a.vob"), other = t.dir.file("b.vob");
  test::write_records(vob, numbered(40));
  test::write_records(other, numbered(40));
  open_path(t.session(), vob, true);
  ASSERT_TRUE(t.listing().select(3));
  hex_command(t.session());
  ASSERT_TRUE(t.file().hex_mode);
  // The next file shows its first page, and HEX and Details act on it at once.
  open_path(t.session(), other, true);
  EXPECT_FALSE(t.file().hex_mode);
  EXPECT_FALSE(t.file().details_mode);
  EXPECT_EQ(t.lines().front().substr(0, 6), "000000");
  ASSERT_TRUE(t.listing().select(5));
  details_command(t.session());
  EXPECT_TRUE(t.file().details_mode);
  EXPECT_EQ(t.lines().front(), "Details display of record 5 at file address 10240");
  open_path(t.session(), vob, true);
  EXPECT_FALSE(t.file().details_mode);
  on_vertical_scroll(t.session(), ScrollCode::page_down, 0);
  EXPECT_EQ(t.lines().front().substr(0, 6), "000016");
  // Newest first, each once; nine opens keep eight.
  EXPECT_EQ(recent_files(t.session()), (std::vector<std::string>{vob, other}));
  for (int i = 0; i < 9; ++i) {
    const std::string p = t.dir.file("f" + std::to_string(i) + ".vob");
    test::write_records(p, numbered(1));
    open_path(t.session(), p, true);
  }
  auto recent = recent_files(t.session());
  ASSERT_EQ(recent.size(), kRecentFiles);
  EXPECT_EQ(recent.front(), t.dir.file("f8.vob"));
  EXPECT_EQ(recent.back(), t.dir.file("f1.vob"));
  // A file that did not open is not among them; the command line remembers nothing.
  open_path(t.session(), t.dir.file("missing.vob"), true);
  open_path(t.session(), vob, false);
  EXPECT_EQ(recent_files(t.session()), recent);
}

TEST(Settings, TheRememberedDirectoryIsAbsolute) {
  TestSession t;
  test::write_records(t.dir.file("rel.vob"), numbered(2));
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(::chdir(t.dir.path().c_str()), 0);
  open_path(t.session(), "./rel.vob", true);
  EXPECT_EQ(::chdir(here), 0);
  ASSERT_TRUE(t.file().is_open());
  std::string dir = "0";
  read_setting(t.session(), kPathKey, dir);
  EXPECT_EQ(dir, t.dir.path());
  EXPECT_EQ(t.file().directory, t.dir.path());
  EXPECT_EQ(t.file().file_name, "rel.vob");
}

TEST(Open, AFifoOrADeviceIsRefusedNotWaitedOn) {
  TestSession t;
  const std::string fifo = t.dir.file("pipe.vob");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A device and a directory are no better (and /dev/zero would never end).
  for (const std::string& path : {fifo, std::string("/dev/zero"), t.dir.path() + "/"}) {
    open_path(t.session(), path, false);
    EXPECT_FALSE(t.file().is_open()) << path;
  }
  t.shell.messages.clear();
  open_path(t.session(), fifo, false);
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].text, "Can not open " + fifo + ": it is not a regular file");
  EXPECT_EQ(t.shell.messages[0].caption, "File selection error!");
}

TEST_F(OpenedStream, LeavingHexOrDetailsSelectsTheRecordLeft) {
  open(100);
  for (void (*view)(Session&) : {hex_command, details_command}) {
    for (std::uint32_t record : {5u, 40u}) {
      SCOPED_TRACE(record);
      ASSERT_TRUE(go_to_record(t.session(), record));
      const int sel = t.session().app.listing.selected();
      ASSERT_GE(sel, 0);
      EXPECT_EQ(record_of_line(*t.session().app.listing.text(sel)), record);
      view(t.session());
      view(t.session());
      const int back = t.session().app.listing.selected();
      ASSERT_GE(back, 0);
      EXPECT_EQ(record_of_line(*t.session().app.listing.text(back)), record);
    }
  }
}

// HEX on an IFO or SUP file is no dead end: HEX again, Details or (in the
// window) Esc return to the file's page. Disassembly is refused, before its
// dialog and with the reason, wherever the list no longer shows the contents page.
TEST(IfoAndSupPages, HexReturnsToThePageAndDisassemblyNeedsTheContentsPage) {
  for (const char* name : {"VTS_01_0.IFO", "VIDEO_TS.IFO"}) {
    SCOPED_TRACE(name);
    TestSession t;
    open_path(t.session(), test::sample_path(name), false);
    const std::vector<std::string> page = t.lines();
    ASSERT_TRUE(page.front().ends_with("Management Table")) << page.front();
    EXPECT_TRUE(contents_page_shown(t.session()));
    for (void (*back)(Session&) : {hex_command, details_command}) {
      t.session().app.listing.select(0);
      hex_command(t.session());
      ASSERT_TRUE(t.file().hex_mode);
      EXPECT_NE(t.lines(), page);
      EXPECT_FALSE(contents_page_shown(t.session()));
      back(t.session());
      EXPECT_FALSE(t.file().hex_mode);
      EXPECT_EQ(t.lines(), page);
    }
    // Cleared: Disassemble says why, and no dialog opens.
    clear_command(t.session());
    EXPECT_FALSE(contents_page_shown(t.session()));
    disassemble_command(t.session());
    EXPECT_TRUE(t.shell.dialogs.empty());
    ASSERT_FALSE(t.shell.status_lines.empty());
    EXPECT_NE(t.shell.status_lines.back().find("nothing was written"), std::string::npos);
    // From the page again (a fresh open), it writes and says what and where.
    open_path(t.session(), test::sample_path(name), false);
    const std::string list = t.dir.file("out.INI");
    t.shell.answer_file(list);
    disassemble_command(t.session());
    ASSERT_EQ(t.shell.dialogs.size(), 1u);
    EXPECT_GT(written_size(list), 0u);
    EXPECT_EQ(
        t.shell.status_lines.back(),
        "Disassemble wrote out.INI (" + size_text(written_size(list)) + ") in " + t.dir.path());
  }
}

TEST(IfoAndSupPages, HexOnASupFileReturnsToItsListing) {
  TestSession t;
  const std::string sup = t.dir.file("u.SUP");
  test::write_bytes(
      sup, {0x00, 0x10, 0x00, 0x08, 1, 2, 3, 4, 0x00, 0x00, 0x00, 0x08, 0x01, 0xFF, 0x00, 0x00});
  open_path(t.session(), sup, false);
  const std::vector<std::string> page = t.lines();
  ASSERT_FALSE(page.empty());
  t.session().app.listing.select(0);
  hex_command(t.session());
  EXPECT_NE(t.lines(), page);
  details_command(t.session());
  EXPECT_EQ(t.lines(), page);
  EXPECT_FALSE(t.file().hex_mode);
}

// Only a regular settings file of a sane size is read (and replaced): a FIFO
// would hang the window before it shows, a link to /dev/zero would grow without end.
TEST(Settings, OnlyARegularFileOfASaneSizeIsRead) {
  enum class Kind { fifo, zero_device, huge };
  for (Kind kind : {Kind::fifo, Kind::zero_device, Kind::huge}) {
    SCOPED_TRACE(static_cast<int>(kind));
    TestSession t;
    const std::string& path = t.session().app.config.settings_path;
    ::mkdir(t.dir.file("config").c_str(), 0700);
    ::mkdir(t.dir.file("config/falvane").c_str(), 0700);
    if (kind == Kind::fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    }
    if (kind == Kind::zero_device) {
      ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0);
    }
    if (kind == Kind::huge)
      test::write_text(path, "[quillon]\nqlln_path=/x\n" + std::string(2 << 20, ';'));
    std::string dir = "/default";
    read_setting(t.session(), kPathKey, dir);
    EXPECT_EQ(dir, "/default");
    write_setting(t.session(), "/somewhere/else/f.VOB", kPathKey);
    EXPECT_EQ(setting_value(t.session(), kPathKey), "");
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    if (kind == Kind::fifo) {
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
    if (kind == Kind::zero_device) {
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
    if (kind == Kind::huge) {
      EXPECT_GT(st.st_size, 2 << 20);
    }
  }
}

}  // namespace
}  // namespace quillon
