// The disc checked as a player reads it: damaged copies of generator discs, one
// fault each, and titles in shapes the generator does not make.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "disc/disc_files.h"
#include "disc/disc_reader.h"
#include "disc/disc_view.h"
#include "disc/vob_scan.h"
#include "platform/bytes.h"
#include "platform/format.h"
#include "support/built_disc.h"
#include "support/dvdread_titles.h"
#include "support/fixture_bytes.h"
#include "support/scripted_shell.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::get_be16;
using test::get_be32;

using test::put_be16;
using test::put_be32;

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

// A partial copy: title set IFOs and VOBs without VIDEO_TS.IFO/BUP/VOB. The title sets
// found are read on their own and give the titles libdvdread reads from the whole disc.
TEST(DiscTitles, APartialCopyWithoutTheVideoManagerShowsItsTitleSets) {
  test::BuiltDisc disc = test::built_disc("--sets");
  if (!disc.error.empty()) GTEST_SKIP() << disc.error;
  auto peer = test::read_dvdread_titles(disc.dir);
  if (!peer.error.empty()) GTEST_SKIP() << peer.error;
  DiscCopy copy(disc);
  for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB"})
    fs::remove(copy.file(name));
  DiscModel d = read(copy.root());
  EXPECT_FALSE(d.vmg_read);
  EXPECT_EQ(d.title_sets, 2);
  EXPECT_TRUE(has_problem(d,
                          "No video manager: title set(s) 1, 2 read on their own, their 4 "
                          "title(s) numbered in title set order"))
      << all_problems(d);
  // The missing video manager is the only thing wrong: its two lines and the one above.
  EXPECT_EQ(d.problems.size(), 3u) << all_problems(d);
  ASSERT_EQ(d.titles.size(), peer.titles.size());
  for (std::size_t i = 0; i < d.titles.size(); ++i) {
    const DiscTitle& t = d.titles[i];
    const test::DvdreadTitle& p = peer.titles[i];
    SCOPED_TRACE("title " + std::to_string(i + 1));
    EXPECT_EQ(t.number, static_cast<int>(i + 1));
    EXPECT_EQ(t.title_set, p.title_set);
    EXPECT_EQ(t.title_in_set, p.title_in_set);
    EXPECT_EQ(t.angles, 1);
    EXPECT_EQ(static_cast<long>(t.length_ms), p.length_ms);
    EXPECT_EQ(static_cast<int>(t.cells.size()), p.cells);
    ASSERT_EQ(t.chapters.size(), p.chapters.size());
    for (std::size_t c = 0; c < t.chapters.size(); ++c)
      EXPECT_EQ(static_cast<long>(t.chapters[c].start_ms), p.chapters[c].start_ms);
    EXPECT_FALSE(t.audio.empty());
  }

  // Only title set 2: its titles are the disc's 1 to 3, still in title set 2.
  for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) fs::remove(copy.file(name));
  d = read(copy.video_ts());
  ASSERT_EQ(d.titles.size(), 3u);
  EXPECT_EQ(d.titles[0].title_set, 2);
  EXPECT_EQ(d.titles[2].title_in_set, 3);
  EXPECT_EQ(d.titles[2].chapters.size(), peer.titles[3].chapters.size());

  // The overview shows it and exits 0; the check says why it is not whole and exits 1.
  const std::string q = std::string(QUILLON_BINARY);
  auto text = test::run_command(q + " disc '" + copy.root() + "'");
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("Video manager: none"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Title 3: title set 2, title 3 in the set"), std::string::npos)
      << text.out;
  auto json = test::run_command(q + " disc '" + copy.root() + "' --json");
  EXPECT_EQ(json.status, 0) << json.err;
  auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["video_manager"], false);
  EXPECT_EQ(doc["titles"].size(), 3u);
  auto check = test::run_command(q + " check '" + copy.root() + "'");
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("VIDEO_TS.IFO is missing"), std::string::npos) << check.out;
  // Its title 2 is the whole disc's title 3, and extracts to the same video.
  test::TempDir out;
  auto part = test::run_command(q + " extract '" + copy.root() + "' --title 2 -d '" + out.path() +
                                "/part'");
  ASSERT_EQ(part.status, 0) << part.err;
  auto whole =
      test::run_command(q + " extract '" + disc.dir + "' --title 3 -d '" + out.path() + "/whole'");
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string video = test::read_text(out.path() + "/part/title02-video.m2v");
  EXPECT_GT(video.size(), 100000u);
  EXPECT_EQ(video, test::read_text(out.path() + "/whole/title03-video.m2v"));

  // The same copy in a disc image (UDF, as a copy tool writes it without a video manager).
  if (test::run_command("genisoimage -version").status != 0) GTEST_SKIP() << "no genisoimage";
  test::TempDir image_dir;
  const std::string image = image_dir.path() + "/partial.iso";
  auto made = test::run_command("genisoimage -quiet -udf -o '" + image + "' '" + copy.root() + "'");
  ASSERT_EQ(made.status, 0) << made.err;
  d = read(image);
  EXPECT_FALSE(d.vmg_read);
  ASSERT_EQ(d.titles.size(), 3u);
  EXPECT_EQ(d.titles[0].title_set, 2);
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
    // The three cells made an angle block: each cell is an angle of its own.
    DiscCopy copy(disc);
    copy.edit_ifo("VTS_01_0", [](auto& b) {
      std::size_t pgc = first_title_pgc(b), cells = pgc + get_be16(b, pgc + 0xE8);
      b[cells] = 0x50;
      b[cells + 24] = 0x90;
      b[cells + 48] = 0xD0;
    });
    DiscModel d = read(copy.video_ts());
    ASSERT_EQ(d.titles.size(), 1u);
    std::vector<int> angles;
    for (const DiscCell& c : d.titles[0].cells) angles.push_back(c.angle);
    EXPECT_EQ(angles, (std::vector<int>{1, 2, 3}));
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

TEST(DiscTitles, SearchPointersThatNameOneChainEachHaveIt) {
  test::BuiltDisc disc = test::built_disc("--sets");
  if (!disc.error.empty()) GTEST_SKIP() << disc.error;
  DiscCopy copy(disc);
  // Title set 2's third search pointer names the second's record, as a player reads it.
  copy.edit_ifo("VTS_02_0", [](auto& b) {
    std::size_t table = std::size_t{get_be32(b, 0xCC)} * 2048;
    put_be32(b, table + 8 + 16 + 4, get_be32(b, table + 8 + 8 + 4));
  });
  DiscModel d = read(copy.video_ts());
  std::vector<const DiscTitle*> set2;
  for (const DiscTitle& t : d.titles)
    if (t.title_set == 2) set2.push_back(&t);
  ASSERT_EQ(set2.size(), 3u);
  EXPECT_FALSE(has_problem(d, "is not in VTS 2")) << all_problems(d);
  ASSERT_EQ(set2[2]->pgcs, std::vector<int>{3});
  ASSERT_EQ(set2[2]->cells.size(), set2[1]->cells.size());
  for (std::size_t i = 0; i < set2[2]->cells.size(); ++i) {
    EXPECT_EQ(set2[2]->cells[i].first_sector, set2[1]->cells[i].first_sector);
    EXPECT_EQ(set2[2]->cells[i].last_sector, set2[1]->cells[i].last_sector);
  }
  EXPECT_EQ(set2[2]->length_ms, set2[1]->length_ms);
}

struct Damage {
  const char* what;
  const char* disc;  // generator options
  std::function<void(const DiscCopy&)> damage;
  const char* problem;
  bool alone = false;  // the only problem: its consequences are not said again
};

// Adds delta to the 32-bit field at offset of an IFO and its backup.
std::function<void(const DiscCopy&)> shift_field(const std::string& stem, std::size_t offset,
                                                 int delta) {
  return [=](const DiscCopy& c) {
    c.edit_ifo(stem, [&](auto& b) {
      put_be32(b, offset, get_be32(b, offset) + static_cast<std::uint32_t>(delta));
    });
  };
}

// Applies change to the header of every DTS frame that begins in a DTS pack of a VOB
// (sub-stream 0x88), at its sync word.
void edit_dts_frames(const DiscCopy& c, const std::string& vob,
                     const std::function<void(std::uint8_t*)>& change) {
  auto b = c.bytes(vob);
  for (std::size_t pack = 0; pack + 2048 <= b.size(); pack += 2048) {
    std::size_t payload = pack + 23 + b[pack + 22];
    if (get_be32(b, pack + 14) != 0x000001BD || payload >= pack + 2048 || b[payload] != 0x88)
      continue;
    for (std::size_t i = payload; i + 11 <= pack + 2048; ++i)
      if (get_be32(b, i) == 0x7FFE8001u) change(&b[i]);
  }
  c.write(vob, b);
}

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
      {"the title VOB cut short", "--cut", [](const DiscCopy&) {},
       "VTS_01_1.VOB...: 346 sectors, the IFO gives 519; 2 cell(s) and 5 VOBU(s) lie beyond"},
      {"the title VOB missing", "", [](const DiscCopy& c) { fs::remove(c.file("VTS_01_1.VOB")); },
       "VTS_01_1.VOB is missing: 3 cell(s) and 15 VOBU(s) can not be checked"},
      // A name that is there but can not be read is not said to be missing.
      {"the title VOB a directory", "",
       [](const DiscCopy& c) {
         fs::remove(c.file("VTS_01_1.VOB"));
         fs::create_directory(c.file("VTS_01_1.VOB"));
       },
       "VTS_01_1.VOB can not be opened: 3 cell(s) and 15 VOBU(s) can not be checked"},
      // A part of no whole number of sectors moves every sector of the parts after it.
      {"the first title VOB cut at an odd size", "--split",
       [](const DiscCopy& c) { fs::resize_file(c.file("VTS_01_1.VOB"), 333); },
       "VTS_01_1.VOB: 333 bytes, not a whole number of 2048-byte sectors: the sectors of the "
       "parts after it are not where the IFO places them"},
      {"the second title VOB a directory", "--split",
       [](const DiscCopy& c) {
         fs::remove(c.file("VTS_01_2.VOB"));
         fs::create_directory(c.file("VTS_01_2.VOB"));
       },
       "VTS_01_1.VOB...: 241 sectors, the IFO gives 519; 2 cell(s) and 8 VOBU(s) lie beyond the "
       "VOB files (VTS_01_2.VOB can not be opened)"},
      {"a cell's first sector shifted by one", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           std::size_t pgc = first_title_pgc(b), cell2 = pgc + get_be16(b, pgc + 0xE8) + 24;
           put_be32(b, cell2 + 8, get_be32(b, cell2 + 8) + 1);
         });
       },
       "VTS 1 title PGC 1 cell 2: first VOBU sector 170 is not a navigation pack"},
      {"a cell that disagrees with the cell address table", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           std::size_t pgc = first_title_pgc(b), cell2 = pgc + get_be16(b, pgc + 0xE8) + 24;
           put_be32(b, cell2 + 8, get_be32(b, cell2 + 8) + 1);
         });
       },
       "VTS 1 title PGC 1 cell 2: sectors 170-346, the cell address table gives VOB 1 cell 2 "
       "sectors 169-346"},
      // A cell in two entries runs from the first one's start to the last one's end.
      {"a cell in two address entries that end a sector early", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           std::size_t table = std::size_t{get_be32(b, 0xE0)} * 2048;
           std::size_t end = table + get_be32(b, table + 4) + 1, cell2 = table + 8 + 12;
           std::copy_backward(b.begin() + static_cast<std::ptrdiff_t>(cell2),
                              b.begin() + static_cast<std::ptrdiff_t>(end),
                              b.begin() + static_cast<std::ptrdiff_t>(end + 12));
           std::uint32_t first = get_be32(b, cell2 + 4), last = get_be32(b, cell2 + 8);
           put_be32(b, cell2 + 8, first + 10);
           put_be32(b, cell2 + 12 + 4, first + 11);
           put_be32(b, cell2 + 12 + 8, last - 1);
           put_be32(b, table + 4, get_be32(b, table + 4) + 12);
         });
       },
       "VTS 1 title PGC 1 cell 2: sectors 169-346, the cell address table gives VOB 1 cell 2 "
       "sectors 169-345"},
      {"a VOBU address map entry moved", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           std::size_t map = std::size_t{get_be32(b, 0xE4)} * 2048 + 4 + 8;
           put_be32(b, map, get_be32(b, map) + 1);
         });
       },
       "VTS 1 title VOBU 3: sector 60 is not a navigation pack"},
      // Past 20 lines of one kind, the rest are counted in one line.
      {"25 VOBU address map entries that name no navigation pack", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           std::size_t map = std::size_t{get_be32(b, 0xE4)} * 2048;
           std::size_t end = map + get_be32(b, map) + 1;
           for (std::uint32_t s = 1; s <= 25; ++s) put_be32(b, end + 4 * (s - 1), s);
           put_be32(b, map, get_be32(b, map) + 100);
         });
       },
       "VTS 1 title VOBU address map: 5 more like these"},
      {"a title set menu's VOBU address map entry moved", "--menus",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           std::size_t map = std::size_t{get_be32(b, 0xDC)} * 2048 + 4 + 4;
           put_be32(b, map, get_be32(b, map) + 1);
         });
       },
       "VTS 1 menu VOBU 2: sector 12 is not a navigation pack"},
      {"a time map entry off its VOBU start", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           std::size_t map = std::size_t{get_be32(b, 0xD4)} * 2048;
           map += get_be32(b, map + 8);
           put_be32(b, map + 4, get_be32(b, map + 4) + 1);
         });
       },
       "VTS 1 title time map 1 entry 1: sector 60 is not the start of a VOBU"},
      {"a time map entry outside the chain's cells", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           std::size_t map = std::size_t{get_be32(b, 0xD4)} * 2048;
           map += get_be32(b, map + 8);
           put_be32(b, map + 4, 600);
         });
       },
       "VTS 1 title time map 1 entry 1: sector 600 lies in no cell of PGC 1"},
      {"the chain's playback time against its cells", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) { b[first_title_pgc(b) + 7] = 0x41; });
       },
       "VTS 1 title PGC 1: the cells play 150 frames, the chain's playback time 151"},
      {"a program that starts at a cell the chain does not have", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           std::size_t pgc = first_title_pgc(b);
           b[pgc + get_be16(b, pgc + 0xE6) + 2] = 7;
         });
       },
       "VTS 1 title PGC 1 program 3: entry cell 7, the chain has 3 cells"},
      {"the title set IFO zeroed, its backup whole", "",
       [](const DiscCopy& c) {
         auto b = c.bytes("VTS_01_0.IFO");
         std::fill(b.begin(), b.end(), 0);
         c.write("VTS_01_0.IFO", b);
       },
       "VTS_01_0.BUP used instead of VTS_01_0.IFO"},
      {"the title set IFO and its backup both damaged", "",
       [](const DiscCopy& c) {
         for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP"}) {
           auto b = c.bytes(name);
           b.resize(100);
           c.write(name, b);
         }
       },
       "VTS_01_0.BUP was tried too: VTS_01_0.BUP"},
      {"a backup that differs from its IFO", "",
       [](const DiscCopy& c) {
         auto b = c.bytes("VTS_01_0.BUP");
         b[first_title_pgc(b) + 7] = 0x41;
         c.write("VTS_01_0.BUP", b);
       },
       "VTS_01_0.BUP differs from VTS_01_0.IFO in VTS_PGCIT"},
      // Each table that differs is named once, in the order of the file.
      {"a backup that differs in its management table and cell addresses", "",
       [](const DiscCopy& c) {
         auto b = c.bytes("VTS_01_0.BUP");
         std::size_t cells = std::size_t{get_be32(b, 0xE0)} * 2048;
         put_be32(b, cells + 8 + 8, get_be32(b, cells + 8 + 8) + 1);
         b[0x22] ^= 1;
         c.write("VTS_01_0.BUP", b);
       },
       "VTS_01_0.BUP differs from VTS_01_0.IFO in VTSI_MAT, VTS_C_ADT"},
      {"a backup that differs in a time map entry", "",
       [](const DiscCopy& c) {
         auto b = c.bytes("VTS_01_0.BUP");
         std::size_t map = std::size_t{get_be32(b, 0xD4)} * 2048;
         map += get_be32(b, map + 8);
         put_be32(b, map + 4, get_be32(b, map + 4) + 1);
         c.write("VTS_01_0.BUP", b);
       },
       "VTS_01_0.BUP differs from VTS_01_0.IFO in VTS_TMAPTI"},
      {"a video manager backup whose first-play chain differs", "",
       [](const DiscCopy& c) {
         auto b = c.bytes("VIDEO_TS.BUP");
         b[1024 + 7] ^= 1;
         c.write("VIDEO_TS.BUP", b);
       },
       "VIDEO_TS.BUP differs from VIDEO_TS.IFO in FP_PGCI"},
      {"a backup missing", "", [](const DiscCopy& c) { fs::remove(c.file("VIDEO_TS.BUP")); },
       "VIDEO_TS.BUP is missing"},
      {"a title set IFO named VIDEO_TS.IFO", "",
       [](const DiscCopy& c) { c.write("VIDEO_TS.IFO", c.bytes("VTS_01_0.IFO")); },
       "VIDEO_TS.IFO is a title set IFO, not the video manager's"},
      {"an audio control naming a stream the VOB does not have", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0",
                    [](auto& b) { put_be16(b, first_title_pgc(b) + 0x0C + 2, 0x8500); });
       },
       "VTS 1 title PGC 1 audio 2: stream 0xc5 is not in the VOB"},
      {"a stream in the VOB that no control names", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0",
                    [](auto& b) { put_be16(b, first_title_pgc(b) + 0x0C + 2, 0x8500); });
       },
       "VTS 1 title PGC 1: stream 0xc0 is in the VOB, but no audio stream of the chain names it"},
      {"three AC-3 streams declared where the VOB has one", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           put_be16(b, 0x202, 3);
           for (std::size_t n = 1; n < 3; ++n)
             for (std::size_t k = 0; k < 8; ++k) b[0x204 + 8 * n + k] = b[0x204 + k];
           std::size_t pgc = first_title_pgc(b);
           put_be16(b, pgc + 0x0C + 2, 0x8100);
           put_be16(b, pgc + 0x0C + 4, 0x8200);
         });
       },
       "VTS 1 title PGC 1 audio 3: stream 0x82 is not in the VOB"},
      {"a sub-picture control naming a stream the VOB does not have", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0",
                    [](auto& b) { put_be32(b, first_title_pgc(b) + 0x1C, 0x85000000u); });
       },
       "VTS 1 title PGC 1 sub-picture 1: stream 0x25 is not in the VOB"},
      {"an audio sample rate the stream does not have", "",
       [](const DiscCopy& c) { c.edit_ifo("VTS_01_0", [](auto& b) { b[0x205] |= 0x10; }); },
       "VTS 1 title PGC 1 audio 1 (stream 0x80): the IFO gives sample rate 96000 Hz against "
       "48000"},
      {"a picture size the sequence header does not have", "",
       [](const DiscCopy& c) { c.edit_ifo("VTS_01_0", [](auto& b) { b[0x201] |= 0x08; }); },
       "VTS 1 title PGC 1 video: the IFO gives 352x576 against 720x576"},
      {"a navigation pack naming another cell", "",
       [](const DiscCopy& c) {
         auto b = c.bytes("VTS_01_1.VOB");
         b[31 * 2048 + 0x422] = 9;
         c.write("VTS_01_1.VOB", b);
       },
       "VTS 1 title VOBU at sector 31: its navigation pack says VOB 1 cell 9, it lies in VOB 1 "
       "cell 1"},
      {"a navigation pack's next VOBU pointer off its target", "",
       [](const DiscCopy& c) {
         auto b = c.bytes("VTS_01_1.VOB");
         std::size_t at = 31 * 2048 + 0x407 + 234 + 4 + 76;
         put_be32(b, at, get_be32(b, at) + 1);
         c.write("VTS_01_1.VOB", b);
       },
       "VTS 1 title VOBU at sector 31: the next VOBU pointer names sector 60"},
      {"a chapter in a chain that is not there", "--sets",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_02_0", [](auto& b) { put_be16(b, ptt_entry(b, 2, 2), 9); });
       },
       "Title 3: program chain 9 is not in VTS 2"},
      // The management tables' addresses against the files they place in a row
      // (IFO, menu VOB, title VOBs, backup): the IFO is blamed where the VOB holds
      // exactly its cells, the VOB where it does not.
      {"the title set's end address off by one", "", shift_field("VTS_01_0", 0x0C, 1),
       "VTS_01_0.IFO: vts_ea 537, the files end at sector 536 (the title VOBs' 519 sectors from "
       "sector 9, then the backup's 9)",
       true},
      {"the title set's end address past 2^31, as garbage gives", "",
       shift_field("VTS_01_0", 0x0C, -600),
       "VTS_01_0.IFO: vts_ea 4294967232 (out of range), the files end at sector 536", true},
      {"the title set IFO's end address off by one", "", shift_field("VTS_01_0", 0x1C, 1),
       "VTS_01_0.IFO: vtsi_ea 9 gives it 10 sectors, the file has 9", true},
      {"the title VOBs' start sector off, no menu VOB", "", shift_field("VTS_01_0", 0xC4, 1),
       "VTS_01_0.IFO: vtstt_vobs_sa 10, the title VOBs follow the IFO at sector 9", true},
      {"the title VOBs' start sector off after a menu VOB", "--menus",
       shift_field("VTS_01_0", 0xC4, 1),
       "VTS_01_0.IFO: vtstt_vobs_sa 126, the title VOBs follow VTS_01_0.VOB (116 sectors from "
       "sector 9) at sector 125",
       true},
      {"the title set menu VOB's start sector off", "--menus", shift_field("VTS_01_0", 0xC0, 1),
       "VTS_01_0.IFO: vtsm_vobs_sa 10, VTS_01_0.VOB (116 sectors) follows the IFO at sector 9",
       true},
      {"the VMG menu VOB's start sector off", "", shift_field("VIDEO_TS", 0xC0, 1),
       "VIDEO_TS.IFO: vmgm_vobs_sa 7, VIDEO_TS.VOB (58 sectors) follows the IFO at sector 6", true},
      {"the video manager's end address off by one", "", shift_field("VIDEO_TS", 0x0C, 1),
       "VIDEO_TS.IFO: vmg_ea 70, the files end at sector 69 (the IFO's 6 sectors, VIDEO_TS.VOB's "
       "58, the backup's 6)",
       true},
      {"the end address of a title set over two VOBs off by one", "--menus --split",
       shift_field("VTS_01_0", 0x0C, 1),
       "VTS_01_0.IFO: vts_ea 653, the files end at sector 652 (the title VOBs' 519 sectors from "
       "sector 125, then the backup's 9)",
       true},
      {"a backup longer than its IFO", "",
       [](const DiscCopy& c) {
         auto b = c.bytes("VTS_01_0.BUP");
         b.resize(b.size() + 2048);
         c.write("VTS_01_0.BUP", b);
       },
       "VTS_01_0.BUP: 10 sectors, VTS_01_0.IFO has 9 (a backup is a copy of its IFO)", true},
      {"a title VOB longer than its cells", "",
       [](const DiscCopy& c) {
         auto b = c.bytes("VTS_01_1.VOB");
         b.resize(b.size() + 2 * 2048);
         c.write("VTS_01_1.VOB", b);
       },
       "VTS_01_1.VOB...: 521 sectors, the IFO gives 519", true},
      // The audio attributes against the frame headers: DTS (5.1 at 768 kbit/s as
      // generated, audio 3), MPEG audio.
      {"DTS frames without their low-frequency channel", "--dts",
       [](const DiscCopy& c) {
         edit_dts_frames(c, "VTS_01_1.VOB", [](std::uint8_t* h) { h[10] &= 0xF9; });
       },
       "VTS 1 title PGC 1 audio 3 (stream 0x88): the IFO gives 6 channels against 5 in the stream",
       true},
      {"a DTS stream declared stereo", "--dts",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0",
                    [](auto& b) { b[0x204 + 16 + 1] = (b[0x204 + 16 + 1] & 0xF8) | 1; });
       },
       "VTS 1 title PGC 1 audio 3 (stream 0x88): the IFO gives 2 channels against 6 in the stream",
       true},
      {"DTS frames at a rate DVD-Video does not allow", "--dts",
       [](const DiscCopy& c) {
         // RATE 25, 1920 kbit/s: bits 70-74 of the header.
         edit_dts_frames(c, "VTS_01_1.VOB", [](std::uint8_t* h) {
           h[8] = static_cast<std::uint8_t>((h[8] & 0xFC) | (25 >> 3));
           h[9] = static_cast<std::uint8_t>((h[9] & 0x1F) | ((25 & 7) << 5));
         });
       },
       "VTS 1 title PGC 1 audio 3 (stream 0x88): 1920 kbit/s, more than the 1536 DVD-Video "
       "allows dts",
       true},
      {"an MPEG-2 audio stream declared mono", "",
       [](const DiscCopy& c) {
         c.edit_ifo("VTS_01_0", [](auto& b) {
           b[0x20C] = static_cast<std::uint8_t>((b[0x20C] & 0x1F) | 0x60);
           b[0x20D] &= 0xF8;
         });
       },
       "VTS 1 title PGC 1 audio 2 (stream 0xc0): the IFO gives 1 channel against 2 in the stream",
       true},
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
    if (c.alone) {
      EXPECT_EQ(d.problems.size(), 1u) << all_problems(d);
    }
    // The command line says the same, and fails.
    auto run =
        test::run_command(std::string(QUILLON_BINARY) + " disc '" + copy.root() + "' --check");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find(c.problem), std::string::npos) << run.out;
    EXPECT_EQ(run.out.rfind("Problems: ", 0), 0u) << "only the problems: " << run.out;
    // The overview could read the disc: it shows the problem and exits 0.
    auto overview = test::run_command(std::string(QUILLON_BINARY) + " disc '" + copy.root() + "'");
    EXPECT_EQ(overview.status, 0) << overview.err;
    EXPECT_NE(overview.out.find(c.problem), std::string::npos) << overview.out;
  }
}

// An IFO of zero bytes beside a whole backup is one fault: the backup stands in, and the
// layout is judged by what is used, so no address is reported against the empty IFO. The
// backup's own addresses are still judged, against its size.
TEST(DiscCheck, ABackupStandingInIsJudgedByItself) {
  test::BuiltDisc disc = test::built_disc("");
  if (!disc.error.empty()) GTEST_SKIP() << disc.error;
  for (const std::string stem : {"VIDEO_TS", "VTS_01_0"}) {
    SCOPED_TRACE(stem);
    DiscCopy copy(disc);
    copy.write(stem + ".IFO", {});
    DiscModel d = read(copy.video_ts());
    EXPECT_EQ(d.problems,
              (std::vector<std::string>{stem + ".IFO is not a DVD-Video IFO file",
                                        stem + ".BUP used instead of " + stem + ".IFO"}))
        << all_problems(d);
    // A backup one sector longer than its end address says.
    auto bup = copy.bytes(stem + ".BUP");
    const std::size_t sectors = bup.size() / 2048;
    bup.resize(bup.size() + 2048);
    copy.write(stem + ".BUP", bup);
    d = read(copy.video_ts());
    EXPECT_TRUE(has_problem(
        d, format("%s.BUP: %s %zu gives it %zu sectors, the file has %zu", stem.c_str(),
                  stem == "VIDEO_TS" ? "vmgi_ea" : "vtsi_ea", sectors - 1, sectors, sectors + 1)))
        << all_problems(d);
    EXPECT_FALSE(has_problem(d, stem + ".IFO:")) << all_problems(d);
  }
}

// The frame headers the check reads, as ffprobe reads the same streams: AC-3, MPEG
// audio, LPCM and DTS (ffmpeg's own encoder), stereo and 5.1.
TEST(DiscCheck, StreamHeadersAsFfprobeReadsThem) {
  if (test::run_command("ffprobe -version").status != 0) GTEST_SKIP() << "no ffprobe";
  int dts = 0;
  for (const char* options : {"", "--lpcm", "--lpcm24 --6ch --dts", "--ntsc"}) {
    SCOPED_TRACE(options);
    test::BuiltDisc disc = test::built_disc(options);
    if (!disc.error.empty()) GTEST_SKIP() << disc.error;
    const std::string vob = disc.video_ts() + "/VTS_01_1.VOB";
    std::string error;
    auto folder = DiscFolder::find(disc.video_ts(), error);
    ASSERT_TRUE(folder) << error;
    VobSpace space;
    space.add(folder->open("VTS_01_1.VOB"));
    VobScan scan = scan_vobs(space);
    ASSERT_EQ(scan.vobs.count(1), 1u);
    const auto& headers = scan.vobs.at(1).headers;
    auto probe = test::run_command(
        "ffprobe -v error -show_entries stream=id,channels,sample_rate,bit_rate -of compact '" +
        vob + "'");
    int audio = 0;
    std::istringstream lines(probe.out);
    for (std::string line; std::getline(lines, line);) {
      std::map<std::string, std::string> f;
      std::istringstream fields(line);
      for (std::string kv; std::getline(fields, kv, '|');)
        if (auto eq = kv.find('='); eq != std::string::npos)
          f[kv.substr(0, eq)] = kv.substr(eq + 1);
      if (!f.count("channels")) continue;
      // ffprobe names MPEG audio by its PES id (0x1c0), the others by their sub-stream id.
      int id = std::stoi(f["id"], nullptr, 16) & 0xFF;
      SCOPED_TRACE(f["id"]);
      auto h = headers.find(id);
      ASSERT_NE(h, headers.end());
      ++audio;
      dts += id == 0x88;
      EXPECT_EQ(h->second.channels, std::stoi(f["channels"]));
      EXPECT_EQ(h->second.sample_rate, std::stoi(f["sample_rate"]));
      // LPCM has no frame header with a rate in it.
      if (id < 0xA0 || id > 0xA7) {
        EXPECT_EQ(h->second.bit_rate * 1000, std::stoi(f["bit_rate"]));
      }
    }
    EXPECT_GE(audio, 2);
  }
  EXPECT_EQ(dts, 1) << "the DTS stream was read";
}

// Reading the VOBs is one progress over every VOB sector of the disc; cancelling it
// leaves what was not read unchecked, said in one line, with no fault made up.
TEST(DiscCheck, ProgressOverTheVobSectorsAndCancel) {
  test::BuiltDisc disc = test::built_disc("--menus --sets --split");
  if (!disc.error.empty()) GTEST_SKIP() << disc.error;
  std::uint64_t sectors = 0;
  for (const auto& e : fs::directory_iterator(disc.video_ts()))
    if (e.path().extension() == ".VOB") sectors += fs::file_size(e.path()) / 2048;
  {
    ScriptedShell shell;
    std::string error;
    auto d = read_disc(disc.video_ts(), error, &shell);
    ASSERT_TRUE(d) << error;
    EXPECT_TRUE(d->problems.empty()) << all_problems(*d);
    EXPECT_EQ(shell.progress_titles, std::vector<std::string>{"Checking the disc"});
    EXPECT_EQ(shell.progress_totals, std::vector<std::uint64_t>{sectors});
    EXPECT_EQ(shell.last_progress, sectors);
    EXPECT_GT(shell.progress_steps, 3u) << "a step per mebibyte, not one per file";
  }
  for (std::uint64_t cancel : {1, 3}) {
    SCOPED_TRACE("cancelled at step " + std::to_string(cancel));
    ScriptedShell shell;
    shell.cancel_after_steps = cancel;
    std::string error;
    auto d = read_disc(disc.video_ts(), error, &shell);
    ASSERT_TRUE(d) << error;
    ASSERT_EQ(d->problems.size(), 1u) << all_problems(*d);
    EXPECT_EQ(d->problems[0].rfind("The check was stopped: the VOB files of ", 0), 0u);
    EXPECT_NE(d->problems[0].find("VTS 2 title were not read to the end"), std::string::npos)
        << d->problems[0];
    EXPECT_EQ(shell.progress_steps, cancel);
  }
  // A terminal sees the progress on standard error; anything else sees none of it.
  const std::string check = std::string(QUILLON_BINARY) + " check '" + disc.dir + "'";
  auto piped = test::run_command(check);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");
  if (test::run_command("script -qc true /dev/null").status != 0) GTEST_SKIP() << "no script";
  auto tty = test::run_command("script -qec \"" + check + "\" /dev/null");
  EXPECT_NE(tty.out.find(format("Checking the disc: %llu of %llu records (100%%)",
                                static_cast<unsigned long long>(sectors),
                                static_cast<unsigned long long>(sectors))),
            std::string::npos)
      << tty.out;
}

// A disc folder whose VOB files count the bytes read from them.
class CountingFiles final : public DiscFiles {
 public:
  explicit CountingFiles(DiscFolder inner) : inner_(std::move(inner)) {}
  std::string where() const override { return inner_.where(); }
  std::unique_ptr<DiscFile> open(const std::string& name) const override {
    auto f = inner_.open(name);
    if (!f || !name.ends_with(".VOB")) return f;
    return std::make_unique<Counted>(std::move(f), vob_bytes);
  }
  bool has(const std::string& name) const override { return inner_.has(name); }
  mutable std::uint64_t vob_bytes = 0;

 private:
  class Counted final : public DiscFile, public ByteSource {
   public:
    Counted(std::unique_ptr<DiscFile> f, std::uint64_t& n) : f_(std::move(f)), n_(n) {}
    const ByteSource& bytes() const override { return *this; }
    long long read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const override {
      long long got = f_->bytes().read_at(offset, buf);
      if (got > 0) n_ += static_cast<std::uint64_t>(got);
      return got;
    }
    std::uint64_t length() const override { return f_->bytes().length(); }

   private:
    std::unique_ptr<DiscFile> f_;
    std::uint64_t& n_;
  };
  DiscFolder inner_;
};

// The check reads every VOB byte once; the IFOs alone (what a title's extraction
// reads the disc for) read none, and give the same titles.
TEST(DiscCheck, EveryVobByteIsReadOnceAndTheIfosAloneReadNone) {
  test::BuiltDisc disc = test::built_disc("--menus --sets --split");
  if (!disc.error.empty()) GTEST_SKIP() << disc.error;
  std::uint64_t vob_bytes = 0;
  for (const auto& e : fs::directory_iterator(disc.video_ts()))
    if (e.path().extension() == ".VOB") vob_bytes += fs::file_size(e.path());
  std::string error;
  auto folder = DiscFolder::find(disc.video_ts(), error);
  ASSERT_TRUE(folder) << error;
  CountingFiles files(*folder);
  DiscModel checked = read_disc(files);
  EXPECT_TRUE(checked.problems.empty()) << all_problems(checked);
  EXPECT_EQ(files.vob_bytes, vob_bytes);
  files.vob_bytes = 0;
  DiscModel ifos = read_disc_ifos(files);
  EXPECT_EQ(files.vob_bytes, 0u);
  ASSERT_EQ(ifos.titles.size(), checked.titles.size());
  for (std::size_t i = 0; i < ifos.titles.size(); ++i) {
    EXPECT_EQ(ifos.titles[i].cells.size(), checked.titles[i].cells.size());
    EXPECT_EQ(ifos.titles[i].length_ms, checked.titles[i].length_ms);
  }
}

// Every disc the generator makes is whole: no problem, and the check passes.
TEST(DiscCheck, EveryGeneratorDiscPasses) {
  for (const char* options : {"", "--lpcm", "--ntsc", "--sets --menus", "--split",
                              "--lpcm24 --6ch --dts", "--ntsc --sets --menus", "--menus --split"}) {
    SCOPED_TRACE(options);
    test::BuiltDisc disc = test::built_disc(options);
    if (!disc.error.empty()) GTEST_SKIP() << disc.error;
    auto run = test::run_command(std::string(QUILLON_BINARY) + " check '" + disc.dir + "'");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "Problems: none\n");
  }
  auto json = test::run_command(std::string(QUILLON_BINARY) + " check /nonexistent/disc --json");
  EXPECT_EQ(json.status, 1);
  auto doc = nlohmann::json::parse(json.out);
  EXPECT_EQ(doc["problems"][0], "Can not open /nonexistent/disc");
}

}  // namespace
}  // namespace quillon
