// The address tables of discs made by dvdauthor, checked against what others
// read from the same disc: lsdvd's cell sectors (from the title chains, by
// libdvdread), the navigation packs that begin every VOBU in the VOB files,
// and the time map entries, each of which is the start of a VOBU.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "address_fixture.h"
#include "platform/format.h"
#include "support/built_disc.h"

namespace quillon::test {
namespace {

using Sectors = std::set<std::pair<long, long>>;

// Every number after "'key' : " in lsdvd's Python-style output, in order.
std::vector<long> numbers_of(const std::string& text, const std::string& key) {
  std::vector<long> out;
  const std::string tag = "'" + key + "' : ";
  for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1))
    out.push_back(std::stol(text.substr(at + tag.size())));
  return out;
}

// The first and last sectors lsdvd gives the cells of the titles of each title set.
std::map<int, Sectors> lsdvd_cells(const std::string& disc) {
  CommandResult r = run_command("lsdvd -x -Oy '" + disc + "' 2>/dev/null");
  std::map<int, Sectors> out;
  if (r.status != 0) return out;
  // Titles one after the other: each title's set, then its cells.
  std::size_t at = 0;
  for (;;) {
    std::size_t vts = r.out.find("'vts' : ", at);
    if (vts == std::string::npos) break;
    std::size_t next = r.out.find("'vts' : ", vts + 1);
    std::string title = r.out.substr(vts, next == std::string::npos ? next : next - vts);
    int set = static_cast<int>(std::stol(title.substr(8)));
    std::vector<long> first = numbers_of(title, "first_sector"),
                      last = numbers_of(title, "last_sector");
    for (std::size_t i = 0; i < first.size() && i < last.size(); ++i)
      out[set].insert({first[i], last[i]});
    at = vts + 1;
  }
  return out;
}

// The numbers of lines of the form "<before>%d<between>%d." in a view.
Sectors pairs_in(const std::vector<std::string>& lines, const char* fmt) {
  Sectors out;
  for (const std::string& l : lines) {
    long a = 0, b = 0;
    if (std::sscanf(l.c_str(), fmt, &a, &b) == 2) out.insert({a, b});
  }
  return out;
}
std::set<long> numbers_in(const std::vector<std::string>& lines, const char* fmt) {
  std::set<long> out;
  for (const std::string& l : lines) {
    long a = 0, b = 0;
    if (std::sscanf(l.c_str(), fmt, &a, &b) == 2) out.insert(b);
  }
  return out;
}

// The sectors of the title VOBs, taken as one, that begin with a navigation
// pack: a pack header, then the system header every navigation pack carries.
std::set<long> navigation_packs(const std::string& video_ts, int set) {
  std::set<long> out;
  long sector = 0;
  for (int i = 1; i <= 9; ++i) {
    std::string path = video_ts + "/" + format("VTS_%02d_%d.VOB", set, i);
    if (!std::filesystem::exists(path)) break;
    std::vector<std::uint8_t> vob = read_file_bytes(path);
    for (std::size_t at = 0; at + 2048 <= vob.size(); at += 2048, ++sector)
      if (be32_at(vob, at) == 0x000001BA && be32_at(vob, at + 14) == 0x000001BB) out.insert(sector);
  }
  return out;
}

class AddressTablesOnDiscs : public ::testing::TestWithParam<const char*> {};

TEST_P(AddressTablesOnDiscs, AgreeWithLsdvdTheVobFilesAndEachOther) {
  BuiltDisc disc = built_disc(GetParam());
  if (!disc.error.empty()) GTEST_SKIP() << disc.error;
  std::map<int, Sectors> cells = lsdvd_cells(disc.dir);
  if (cells.empty()) GTEST_SKIP() << "lsdvd is not installed or cannot read the disc";
  for (const auto& [set, lsdvd] : cells) {
    SCOPED_TRACE(format("title set %d", set));
    ASSERT_FALSE(lsdvd.empty());
    TestSession t;
    open_path(t.session(), disc.video_ts() + format("/VTS_%02d_0.IFO", set), false);
    ASSERT_TRUE(show_ifo_table_details(t.session(), "VTS_C_ADT"));
    // Every cell of the title set's titles, and no other.
    EXPECT_EQ(pairs_in(t.lines(), "    Start sector address is %ld and end sector addres is %ld."),
              lsdvd);

    list_page(t.session(), 0, 16);
    ASSERT_TRUE(show_ifo_table_details(t.session(), "VTS_VOBU_ADMAP"));
    std::set<long> vobus = numbers_in(t.lines(), "  VOBU %ld starts at sector %ld");
    ASSERT_FALSE(vobus.empty());
    EXPECT_EQ(t.lines().size(), vobus.size());
    EXPECT_EQ(vobus, navigation_packs(disc.video_ts(), set));

    list_page(t.session(), 0, 16);
    ASSERT_TRUE(show_ifo_table_details(t.session(), "VTS_TMAPT"));
    std::set<long> times = numbers_in(t.lines(), "    Entry %ld at sector address %ld");
    std::set<long> flagged =
        numbers_in(t.lines(), "    Discontinuity Entry %ld at sector address %ld");
    times.insert(flagged.begin(), flagged.end());
    ASSERT_FALSE(times.empty());
    for (long s : times) EXPECT_TRUE(vobus.count(s)) << "time map entry at sector " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(SampleDiscs, AddressTablesOnDiscs,
                         ::testing::Values("", "--ntsc", "--sets --menus --split"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name;
                           for (const char* p = info.param; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name.empty() ? std::string("committed") : name;
                         });

}  // namespace
}  // namespace quillon::test
