#include "app/go_to.h"

#include <gtest/gtest.h>

#include "app/file_commands.h"
#include "support/session_fixture.h"

namespace quillon::test {
namespace {

// The sample VOB has 519 records: 32 whole pages and 7 records more.
constexpr std::uint32_t kSampleRecords = 519;

TEST(GoTo, PageViewShowsThePageHoldingTheRecord) {
  struct Case {
    long long record;
    const char* first_line_prefix;
    std::uint32_t current;
    std::int32_t thumb;
  };
  const Case cases[] = {
      {0, "000000", 16, 1},
      {37, "000032", 48, 3},
      {511, "000496", 512, 32},
      // Past the last whole page the window stops at the last record, as line moves do.
      {515, "000503", kSampleRecords, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    TestSession t;
    open_path(t.session(), sample_path("VTS_01_1.VOB"), false);
    ASSERT_EQ(t.file().record_count, kSampleRecords);
    t.shell.answer_number(c.record);
    go_to_command(t.session());
    ASSERT_FALSE(t.lines().empty());
    EXPECT_EQ(t.lines().front().substr(0, 6), c.first_line_prefix);
    EXPECT_EQ(t.file().current_record, c.current);
    EXPECT_EQ(t.session().app.scroll.thumb, c.thumb);
    EXPECT_TRUE(t.shell.messages.empty());
    // The window holds the record asked for.
    bool found = false;
    char want[8];
    std::snprintf(want, sizeof want, "%06lld", c.record);
    for (const auto& l : t.lines()) found = found || l.rfind(want, 0) == 0;
    EXPECT_TRUE(found);
  }
}

TEST(GoTo, HexViewShowsTheRecordAndScrollingGoesOnFromIt) {
  TestSession t;
  open_path(t.session(), sample_path("VTS_01_1.VOB"), false);
  t.listing().select(0);
  hex_command(t.session());
  ASSERT_TRUE(t.file().hex_mode);
  t.shell.answer_number(300);
  go_to_command(t.session());
  ASSERT_FALSE(t.lines().empty());
  EXPECT_EQ(t.lines().front(), "Hex display of record 300 at file address 614400");
  EXPECT_EQ(t.session().app.scroll.thumb, 18);
  on_vertical_scroll(t.session(), ScrollCode::line_down, 0);
  EXPECT_EQ(t.lines().front(), "Hex display of record 301 at file address 616448");
  // Back to the page: the record last shown is the bottom line.
  hex_command(t.session());
  std::string last_record_line;
  for (const auto& l : t.lines())
    if (!l.empty() && l[0] >= '0' && l[0] <= '9') last_record_line = l;
  EXPECT_EQ(last_record_line.substr(0, 6), "000301");
}

TEST(GoTo, RefusesRecordsOutsideTheFileAndCancel) {
  for (long long bad : {-1LL, 519LL, 1LL << 40}) {
    SCOPED_TRACE(bad);
    TestSession t;
    open_path(t.session(), sample_path("VTS_01_1.VOB"), false);
    const auto before = t.lines();
    t.shell.answer_number(bad);
    go_to_command(t.session());
    ASSERT_EQ(t.shell.messages.size(), 1u);
    EXPECT_EQ(t.shell.messages[0].caption, "Go To");
    EXPECT_NE(t.shell.messages[0].text.find("519 records"), std::string::npos);
    EXPECT_EQ(t.lines(), before);
    EXPECT_EQ(t.file().current_record, 16u);
  }
  TestSession t;
  open_path(t.session(), sample_path("VTS_01_1.VOB"), false);
  const auto before = t.lines();
  t.shell.answer_number(std::nullopt);
  go_to_command(t.session());
  EXPECT_EQ(t.lines(), before);
  EXPECT_TRUE(t.shell.messages.empty());
}

TEST(GoTo, NothingWithoutAProgramStream) {
  TestSession t;
  t.shell.answer_number(5);
  go_to_command(t.session());  // no file open: not even asked
  EXPECT_EQ(t.shell.numbers.size(), 1u);
  EXPECT_TRUE(t.lines().empty());
}

}  // namespace
}  // namespace quillon::test
