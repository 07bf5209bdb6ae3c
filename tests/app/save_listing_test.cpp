#include "app/save_listing.h"

#include <gtest/gtest.h>

#include "app/file_commands.h"
#include "platform/file.h"
#include "support/session_fixture.h"

namespace quillon::test {
namespace {

std::string expected_text(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

TEST(SaveListing, WritesEveryLineWithCrLfAndSelectsTheLast) {
  TestSession t;
  // Past 1000 lines, with the blank separator line the details views use.
  for (int i = 0; i < 1200; ++i) t.listing().add_linef("line %04d", i);
  t.listing().add_line(" ");
  t.listing().add_line("last");
  const std::string out = t.dir.file("listing.txt");
  t.shell.answer_file(out);

  save_listing_command(t.session());

  ASSERT_TRUE(file_exists(out));
  std::string text = read_text(out);
  EXPECT_EQ(text, expected_text(t.lines()));
  EXPECT_NE(text.find("line 1199\r\n \r\nlast\r\n"), std::string::npos);
  EXPECT_EQ(t.listing().selected(), 1201);
  EXPECT_TRUE(t.shell.messages.empty());

  ASSERT_EQ(t.shell.dialogs.size(), 1u);
  const FileDialogRecord& d = t.shell.dialogs[0];
  EXPECT_EQ(d.filter, "Text File(*.TXT)|*.TXT|");
  // A name that does not exist yet may be given, in a directory that does.
  EXPECT_TRUE(has_flags(d.flags, FileDialogFlag::path_must_exist));
  EXPECT_FALSE(has_flags(d.flags, FileDialogFlag::file_must_exist));
  EXPECT_EQ(d.initial_dir, t.session().app.config.default_dir);
}

TEST(SaveListing, ReplacingAskedFirst) {
  struct Case {
    const char* name;
    Answer answer;
    bool listing_empty;
    std::string expect;
  };
  const Case cases[] = {
      {"no keeps the old file", Answer::no, false, "old contents"},
      {"yes replaces it", Answer::yes, false, "a\r\nb\r\n"},
      {"yes with an empty listing empties it", Answer::yes, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    if (!c.listing_empty) {
      t.listing().add_line("a");
      t.listing().add_line("b");
    }
    const std::string out = t.dir.file("old.txt");
    write_text(out, "old contents");
    t.shell.answer_file(out);
    t.shell.answer(c.answer);

    save_listing_command(t.session());

    ASSERT_EQ(t.shell.messages.size(), 1u);
    EXPECT_EQ(t.shell.messages[0].text, "Overwrite this file?");
    EXPECT_EQ(t.shell.messages[0].caption, "File exists!");
    EXPECT_EQ(t.shell.messages[0].type, MessageType::yes_no);
    EXPECT_EQ(read_text(out), c.expect);
  }
}

TEST(SaveListing, CancelWritesNothing) {
  TestSession t;
  t.listing().add_line("a");
  t.shell.answer_file(std::nullopt);
  save_listing_command(t.session());
  EXPECT_TRUE(t.shell.messages.empty());
  EXPECT_EQ(t.listing().selected(), -1);
}

TEST(SaveListing, TargetsThatCanNotBeWrittenAreRefusedBeforeTheQuestion) {
  struct Case {
    const char* name;
    std::string (*path)(const TempDir&);
    std::string reason;
  };
  const std::string vob = sample_path("VTS_01_1.VOB");
  const Case cases[] = {
      {"missing directory", [](const TempDir& d) { return d.file("no/such/dir/x.txt"); },
       ": can not write in directory DIR/no/such/dir: No such file or directory"},
      {"a directory", [](const TempDir& d) { return d.path(); }, ": it is a directory"},
      {"a device", [](const TempDir&) { return std::string("/dev/null"); }, ": it is a device"},
      // Nobody, root included, can create files beside /proc/version.
      {"a directory nobody writes", [](const TempDir&) { return std::string("/proc/version"); },
       ": can not write in directory /proc: "},
      {"the open file", [](const TempDir&) { return sample_path("VTS_01_1.VOB"); },
       ": it is the input file"},
  };
  const std::string before = read_text(vob);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    open_path(t.session(), vob, false);
    t.listing().clear();
    t.listing().add_line("a");
    const std::string path = c.path(t.dir);
    t.shell.answer_file(path);
    t.shell.answer(Answer::yes);
    save_listing_command(t.session());
    ASSERT_EQ(t.shell.messages.size(), 1u) << "no question whose Yes can not work";
    std::string reason = c.reason;
    if (auto p = reason.find("DIR"); p != std::string::npos) reason.replace(p, 3, t.dir.path());
    EXPECT_EQ(t.shell.messages[0].text.rfind("Can not create " + path + reason, 0), 0u)
        << t.shell.messages[0].text;
    EXPECT_EQ(t.shell.messages[0].caption, "File system error!");
    EXPECT_EQ(t.listing().selected(), -1);
  }
  EXPECT_EQ(read_text(vob), before);
}

TEST(SaveListing, SampleListingRoundTrips) {
  TestSession t;
  open_path(t.session(), sample_path("VTS_01_1.VOB"), false);
  ASSERT_FALSE(t.lines().empty());
  hex_command(t.session());  // nothing selected: stays on the page
  t.listing().select(4);
  hex_command(t.session());
  ASSERT_TRUE(t.file().hex_mode);
  const std::string out = t.dir.file("hex.txt");
  t.shell.answer_file(out);
  save_listing_command(t.session());
  EXPECT_EQ(read_text(out), expected_text(t.lines()));
  EXPECT_EQ(t.listing().selected(), static_cast<int>(t.lines().size()) - 1);
}

}  // namespace
}  // namespace quillon::test
