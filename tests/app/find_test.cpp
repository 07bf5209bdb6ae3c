#include "app/find.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "app/file_commands.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon::test {
namespace {

// A record's stream (sub-stream for private stream 1) and PTS, read here from
// the pack and PES layout, not by the code under test.
struct Truth {
  int id = -1;
  std::optional<std::uint64_t> pts;
};

std::vector<Truth> read_truth(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  std::vector<Truth> out;
  for (std::size_t at = 0; at + 2048 <= b.size(); at += 2048) {
    const unsigned char* r = &b[at];
    Truth t;
    if (r[0] == 0 && r[1] == 0 && r[2] == 1 && r[3] == 0xBA) {
      std::size_t p = 14 + (r[13] & 7);
      if (r[p + 3] == 0xBB) p += 6 + (r[p + 4] << 8 | r[p + 5]);
      t.id = r[p + 3];
      const bool header = t.id != 0xBE && t.id != 0xBF;
      if (header && (r[p + 7] & 0x80)) {
        const unsigned char* f = r + p + 9;
        t.pts = (std::uint64_t{f[0] & 0x0Eu} << 29) | (std::uint64_t{f[1]} << 22) |
                (std::uint64_t{f[2] & 0xFEu} << 14) | (std::uint64_t{f[3]} << 7) | (f[4] >> 1);
      }
      if (t.id == 0xBD) t.id = r[p + 9 + r[p + 8]];
    }
    out.push_back(t);
  }
  return out;
}

// The record the selection names, as the window reads it.
std::uint64_t selected_record(TestSession& t) {
  const int sel = t.listing().selected();
  EXPECT_GE(sel, 0);
  return sel < 0 ? ~0ULL : record_of_line(t.lines()[static_cast<std::size_t>(sel)]);
}

TEST(Find, RecordsAcrossPagesByStreamPtsAndKind) {
  const std::string vob = sample_path("VTS_01_1.VOB");
  const std::vector<Truth> truth = read_truth(vob);
  ASSERT_EQ(truth.size(), 519u);
  struct Case {
    const char* query;
    bool (*matches)(const Truth&);
  };
  const Case cases[] = {
      {"stream 0x80", [](const Truth& r) { return r.id == 0x80; }},
      {"id C0", [](const Truth& r) { return r.id == 0xC0; }},
      {"stream 0x1e0", [](const Truth& r) { return r.id == 0xE0; }},
      {"stream 20", [](const Truth& r) { return r.id == 0x20; }},
      {"AC-3", [](const Truth& r) { return r.id == 0x80; }},
      {"ac3", [](const Truth& r) { return r.id >= 0x80 && r.id <= 0x87; }},
      {"kind mpa", [](const Truth& r) { return r.id >= 0xC0 && r.id <= 0xC7; }},
      {"Audio", [](const Truth& r) { return r.id == 0x80 || r.id == 0xC0; }},
      {"nav", [](const Truth& r) { return r.id == 0xBF; }},
      {"subpicture", [](const Truth& r) { return r.id >= 0x20 && r.id < 0x40; }},
      {"pts >= 500000", [](const Truth& r) { return r.pts && *r.pts >= 500000; }},
      {"PTS<50000", [](const Truth& r) { return r.pts && *r.pts < 50000; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    std::vector<std::uint64_t> want;
    for (std::size_t i = 0; i < truth.size(); ++i)
      if (c.matches(truth[i])) want.push_back(i);
    ASSERT_GE(want.size(), 2u);
    TestSession t;
    open_path(t.session(), vob, false);
    t.listing().select(0);
    // Forward from record 0 through every match, then round to the first again.
    std::vector<std::uint64_t> got;
    for (std::size_t k = 0; k <= want.size(); ++k) {
      ASSERT_TRUE(find_command(t.session(), c.query, false)) << t.shell.status_lines.back();
      got.push_back(selected_record(t));
      // The status line says when the search went past the last record.
      const bool wrapped = got.back() <= (k == 0 ? 0 : got[k - 1]);
      EXPECT_EQ(t.shell.status_lines.back().find("past the last") != std::string::npos, wrapped)
          << t.shell.status_lines.back();
    }
    std::vector<std::uint64_t> expect = want;
    // Record 0 itself is looked at last, when the search comes round to it.
    if (want.front() == 0) std::rotate(expect.begin(), expect.begin() + 1, expect.end());
    expect.push_back(expect.front());
    EXPECT_EQ(got, expect);
    // The page shown holds the record found, and the records bar is on its page.
    EXPECT_EQ(
        t.file().current_record,
        std::max<std::uint64_t>(16, std::min<std::uint64_t>((got.back() / 16 + 1) * 16, 519)));
    // Backward from record 0 goes round to the last match.
    open_path(t.session(), vob, false);
    t.listing().select(0);
    ASSERT_TRUE(find_command(t.session(), c.query, true));
    EXPECT_EQ(selected_record(t), want.back());
    ASSERT_TRUE(find_command(t.session(), c.query, true));
    EXPECT_EQ(selected_record(t), want[want.size() - 2]);
  }
}

TEST(Find, NothingFoundOrABadValueSaysSoAndLeavesTheSelection) {
  struct Case {
    const char* query;
    const char* status;
  };
  const Case cases[] = {
      {"stream 0x85", "no record of VTS_01_1.VOB matches \"stream 0x85\" (519 records searched)"},
      {"pts 1", "no record of VTS_01_1.VOB matches \"pts 1\""},
      {"no such words", "no record of VTS_01_1.VOB matches \"no such words\""},
      {"pts soon", "pts takes a time stamp in 90 kHz ticks"},
      {"pts >= 8589934592", "pts takes a time stamp"},
      {"stream 0x2000", "a stream id is a hexadecimal number"},
      {"stream", "a stream id is a hexadecimal number"},
      {"kind movies", "kind takes one of video, audio"},
      {"   ", "type what to find first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    TestSession t;
    open_path(t.session(), sample_path("VTS_01_1.VOB"), false);
    t.listing().select(3);
    const auto lines = t.lines();
    EXPECT_FALSE(find_command(t.session(), c.query, false));
    ASSERT_FALSE(t.shell.status_lines.empty());
    EXPECT_NE(t.shell.status_lines.back().find(c.status), std::string::npos)
        << t.shell.status_lines.back();
    EXPECT_EQ(t.listing().selected(), 3);
    EXPECT_EQ(t.lines(), lines);
    EXPECT_TRUE(t.shell.messages.empty());
  }
}

TEST(Find, ACutOrDamagedFileIsSearchedAsFarAsItGoes) {
  // The sample's first 40 records, record 5 overwritten with noise, and a tail
  // of 1000 bytes that is no whole record.
  TestSession t;
  std::ifstream in(sample_path("VTS_01_1.VOB"), std::ios::binary);
  std::vector<std::uint8_t> bytes(40 * 2048 + 1000);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  for (std::size_t i = 5 * 2048; i < 6 * 2048; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  const std::string path = t.dir.file("cut.VOB");
  write_bytes(path, bytes);
  open_path(t.session(), path, false);
  ASSERT_TRUE(t.file().is_open()) << (t.shell.messages.empty() ? "" : t.shell.messages[0].text);
  t.listing().select(0);
  ASSERT_TRUE(find_command(t.session(), "illegal", false)) << t.shell.status_lines.back();
  EXPECT_EQ(selected_record(t), 5u);
  ASSERT_TRUE(find_command(t.session(), "stream 0x80", true));
  EXPECT_LT(selected_record(t), 40u);
  EXPECT_FALSE(find_command(t.session(), "pts >= 8000000", false));
  EXPECT_NE(t.shell.status_lines.back().find("records searched"), std::string::npos);
}

TEST(Find, CancelledSearchSaysWhereItStopped) {
  TestSession t;
  open_path(t.session(), sample_path("VTS_01_1.VOB"), false);
  t.listing().select(0);
  t.shell.cancel_after_steps = 1;
  EXPECT_FALSE(find_command(t.session(), "stream 0x85", false));
  EXPECT_EQ(t.shell.progress_titles, std::vector<std::string>{"Finding"});
  EXPECT_NE(t.shell.status_lines.back().find("Find stopped at record"), std::string::npos)
      << t.shell.status_lines.back();
  EXPECT_EQ(t.listing().selected(), 0);
}

TEST(Find, OtherViewsSearchTheLinesShown) {
  TestSession t;
  open_path(t.session(), sample_path("VTS_01_0.IFO"), false);
  const auto& lines = t.lines();
  std::vector<int> want;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("VTS_") != std::string::npos) want.push_back(static_cast<int>(i));
  ASSERT_GE(want.size(), 2u);
  // Case does not matter; a record query is only text here.
  t.listing().select(-1);
  ASSERT_TRUE(find_command(t.session(), "vts_", false));
  EXPECT_EQ(t.listing().selected(), want.front());
  ASSERT_TRUE(find_command(t.session(), "vts_", false));
  EXPECT_EQ(t.listing().selected(), want[1]);
  ASSERT_TRUE(find_command(t.session(), "vts_", true));
  ASSERT_TRUE(find_command(t.session(), "vts_", true));
  EXPECT_EQ(t.listing().selected(), want.back());
  EXPECT_NE(t.shell.status_lines.back().find("past the first"), std::string::npos);
  EXPECT_FALSE(find_command(t.session(), "stream 0x80", false));
  EXPECT_NE(t.shell.status_lines.back().find("\"stream 0x80\" is not in the"), std::string::npos)
      << t.shell.status_lines.back();
  EXPECT_EQ(t.listing().selected(), want.back());

  // A hex dump is searched as lines too, not as records.
  TestSession h;
  open_path(h.session(), sample_path("VTS_01_1.VOB"), false);
  h.listing().select(0);
  hex_command(h.session());
  ASSERT_TRUE(h.file().hex_mode);
  ASSERT_TRUE(find_command(h.session(), "Hex display of record", false));
  EXPECT_EQ(h.listing().selected(), 0);
  EXPECT_TRUE(h.file().hex_mode);
}

}  // namespace
}  // namespace quillon::test
