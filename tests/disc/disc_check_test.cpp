// The disc checked as a player reads it: damaged copies of generator discs, one
// fault each, and titles in shapes the generator does not make.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "disc/disc_reader.h"
#include "disc/disc_view.h"
#include "platform/bytes.h"
#include "support/built_disc.h"
#include "support/dvdread_titles.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// A copy of a generator disc's VIDEO_TS in a scratch directory, to damage.
class DiscCopy {
 public:
  explicit DiscCopy(const test::BuiltDisc& disc) {
    fs::create_directories(video_ts());
    for (const auto& e : fs::directory_iterator(disc.video_ts()))
      fs::copy_file(e.path(), video_ts() + "/" + e.path().filename().string());
  }
  std::string root() const { return dir_.path(); }
  std::string video_ts() const { return dir_.path() + "/VIDEO_TS"; }
  std::string file(const std::string& name) const { return video_ts() + "/" + name; }

  std::vector<std::uint8_t> bytes(const std::string& name) const {
    std::string t = test::read_text(file(name));
    return {t.begin(), t.end()};
  }
  void write(const std::string& name, const std::vector<std::uint8_t>& b) const {
    test::write_bytes(file(name), b);
  }
  // The same change to an IFO and its backup, so only the fault meant is there.
  void edit_ifo(const std::string& stem,
                const std::function<void(std::vector<std::uint8_t>&)>& change) const {
    for (const char* ext : {".IFO", ".BUP"}) {
      auto b = bytes(stem + ext);
      change(b);
      write(stem + ext, b);
    }
  }

 private:
  test::TempDir dir_;
};

bool has_problem(const DiscModel& d, const std::string& part) {
  return std::any_of(d.problems.begin(), d.problems.end(),
                     [&](const std::string& p) { return p.find(part) != std::string::npos; });
}

std::string all_problems(const DiscModel& d) {
  std::string s;
  for (const std::string& p : d.problems) s += "\n  " + p;
  return s;
}

DiscModel read(const std::string& path) {
  std::string error;
  auto d = read_disc(path, error);
  EXPECT_TRUE(d) << error;
  return d ? std::move(*d) : DiscModel{};
}

// Where a title set's part-of-title table puts title TTN's entry K (1-based).
std::size_t ptt_entry(const std::vector<std::uint8_t>& ifo, int ttn, int k) {
  std::size_t table = std::size_t{get_be32(ifo, 0xC8)} * 2048;
  std::size_t unit = table + get_be32(ifo, table + 8 + 4 * static_cast<std::size_t>(ttn - 1));
  return unit + 4 * static_cast<std::size_t>(k - 1);
}

// Where VIDEO_TS.IFO's title table holds title N's entry.
std::size_t title_entry(const std::vector<std::uint8_t>& vmg, int n) {
  return std::size_t{get_be32(vmg, 0xC4)} * 2048 + 8 + 12 * static_cast<std::size_t>(n - 1);
}

// Title 2 of title set 2 ("--sets": chapters at programs 1 and 3 of PGC 2) made to run
// through PGC 2 and then PGC 3, as an episodic disc chains its episodes.
TEST(DiscTitles, AChapterInAnotherChainEqualsLibdvdread) {
  test::BuiltDisc disc = test::built_disc("--sets");
  if (!disc.error.empty()) GTEST_SKIP() << disc.error;
  DiscCopy copy(disc);
  copy.edit_ifo("VTS_02_0", [](std::vector<std::uint8_t>& b) {
    std::size_t at = ptt_entry(b, 2, 2);
    put_be16(b, at, 3);
    put_be16(b, at + 2, 1);
  });
  auto peer = test::read_dvdread_titles(copy.root());
  if (!peer.error.empty()) GTEST_SKIP() << peer.error;
  DiscModel d = read(copy.video_ts());
  EXPECT_TRUE(d.problems.empty()) << all_problems(d);
  ASSERT_EQ(d.titles.size(), peer.titles.size());
  for (std::size_t i = 0; i < d.titles.size(); ++i) {
    const DiscTitle& t = d.titles[i];
    const test::DvdreadTitle& p = peer.titles[i];
    SCOPED_TRACE("title " + std::to_string(t.number));
    EXPECT_EQ(t.title_set, p.title_set);
    EXPECT_EQ(static_cast<long>(t.length_ms), p.length_ms);
    EXPECT_EQ(static_cast<int>(t.cells.size()), p.cells);
    ASSERT_EQ(t.chapters.size(), p.chapters.size());
    for (std::size_t c = 0; c < t.chapters.size(); ++c) {
      EXPECT_EQ(t.chapters[c].pgc, p.chapters[c].pgc);
      EXPECT_EQ(t.chapters[c].program, p.chapters[c].program);
      EXPECT_EQ(t.chapters[c].start_cell, p.chapters[c].start_cell);
      EXPECT_EQ(static_cast<long>(t.chapters[c].length_ms), p.chapters[c].length_ms);
      EXPECT_EQ(static_cast<long>(t.chapters[c].start_ms), p.chapters[c].start_ms);
    }
  }
  // Disc title 3 is that title: 6 s of PGC 2, then the 2 s of PGC 3.
  ASSERT_GE(d.titles.size(), 3u);
  const DiscTitle& t = d.titles[2];
  EXPECT_EQ(t.pgcs, (std::vector<int>{2, 3}));
  EXPECT_NEAR(static_cast<double>(t.length_ms), 8000, 40);
  ASSERT_EQ(t.chapters.size(), 2u);
  EXPECT_NEAR(static_cast<double>(t.chapters[1].start_ms), 6000, 40);
  EXPECT_EQ(t.cells.back().pgc, 3);
}

// Where a title set's first title chain begins.
std::size_t first_title_pgc(const std::vector<std::uint8_t>& ifo) {
  std::size_t table = std::size_t{get_be32(ifo, 0xCC)} * 2048;
  return table + get_be32(ifo, table + 8 + 4);
}

TEST(DiscTitles, ValuesAnOddDiscGivesAreShownSoundly) {
  test::BuiltDisc disc = test::built_disc("");
  if (!disc.error.empty()) GTEST_SKIP() << disc.error;
  {
    // The German MPEG stream (0xC0) marked unavailable in the title's chain: no id, and
    // none that collides with another stream's.
    DiscCopy copy(disc);
    copy.edit_ifo("VTS_01_0", [](auto& b) { put_be16(b, first_title_pgc(b) + 0x0C + 2, 0); });
    DiscModel d = read(copy.video_ts());
    ASSERT_EQ(d.titles.size(), 1u);
    ASSERT_EQ(d.titles[0].audio.size(), 2u);
    EXPECT_EQ(d.titles[0].audio[0].stream_id, 0x80);
    EXPECT_FALSE(d.titles[0].audio[1].stream_id);
    auto doc = nlohmann::json::parse(disc_json(d));
    EXPECT_TRUE(doc["titles"][0]["audio"][1]["stream_id"].is_null());
    EXPECT_EQ(doc["titles"][0]["audio"][0]["stream_id_hex"], "0x80");
  }
  {
    // A menu language unit coded 0xFFFF, as a real disc has it: no language, not its bytes.
    DiscCopy copy(disc);
    copy.edit_ifo("VTS_01_0", [](auto& b) {
      std::size_t ut = std::size_t{get_be32(b, 0xD0)} * 2048;
      put_be16(b, ut + 8, 0xFFFF);
    });
    DiscModel d = read(copy.video_ts());
    ASSERT_EQ(d.menus.size(), 2u);
    ASSERT_FALSE(d.menus[1].menus.empty());
    EXPECT_EQ(d.menus[1].menus[0].language, "");
    auto doc = nlohmann::json::parse(disc_json(d));
    EXPECT_EQ(doc["menus"][1]["menus"][0]["language"], "");
  }
  {
    // A title table that counts 65,024 titles and ends after its header: only the
    // titles it holds, and one line saying so.
    DiscCopy copy(disc);
    copy.edit_ifo("VIDEO_TS", [](auto& b) {
      std::size_t tt = std::size_t{get_be32(b, 0xC4)} * 2048;
      put_be16(b, tt, 65024);
      put_be32(b, tt + 4, 7);
    });
    DiscModel d = read(copy.video_ts());
    EXPECT_TRUE(d.titles.empty());
    EXPECT_TRUE(has_problem(d, "VMG_PTT_SRPT: 65024 titles declared, the table holds 0"))
        << all_problems(d);
  }
  {
    // A cell's first sector past 2^31, as garbage gives: the value is out of range.
    DiscCopy copy(disc);
    copy.edit_ifo("VTS_01_0", [](auto& b) {
      std::size_t pgc = first_title_pgc(b);
      put_be32(b, pgc + get_be16(b, pgc + 0xE8) + 8, 0xF8668F4Bu);
    });
    DiscModel d = read(copy.video_ts());
    EXPECT_TRUE(has_problem(d, "4167470923")) << all_problems(d);
    EXPECT_FALSE(has_problem(d, "18446744")) << all_problems(d);
  }
}

struct Damage {
  const char* what;
  const char* disc;  // generator options
  std::function<void(const DiscCopy&)> damage;
  const char* problem;
};

// One fault each; each gives its own problem line.
const std::vector<Damage>& damages() {
  static const std::vector<Damage> cases = {
      {"a title in title set 5 on a one-set disc", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VIDEO_TS", [](auto& b) { b[title_entry(b, 1) + 6] = 5; });
       },
       "Title 1: title set 5 does not exist (the disc has 1)"},
      {"a title in title set 0", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VIDEO_TS", [](auto& b) { b[title_entry(b, 1) + 6] = 0; });
       },
       "Title 1: title set 0 does not exist (the disc has 1)"},
      {"a VMG that says it has no title sets", "",
       [](const DiscCopy& c) { c.edit_ifo("VIDEO_TS", [](auto& b) { put_be16(b, 0x3E, 0); }); },
       "Title 1: title set 1 does not exist (the disc has 0)"},
      {"a chapter in a chain that is not there", "--sets",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_02_0", [](auto& b) { put_be16(b, ptt_entry(b, 2, 2), 9); });
       },
       "Title 3: program chain 9 is not in VTS 2"},
  };
  return cases;
}

TEST(DiscCheck, EachFaultGivesItsProblem) {
  for (const Damage& c : damages()) {
    SCOPED_TRACE(c.what);
    test::BuiltDisc disc = test::built_disc(c.disc);
    if (!disc.error.empty()) GTEST_SKIP() << disc.error;
    DiscCopy copy(disc);
    c.damage(copy);
    DiscModel d = read(copy.video_ts());
    EXPECT_TRUE(has_problem(d, c.problem)) << all_problems(d);
  }
}

}  // namespace
}  // namespace quillon
