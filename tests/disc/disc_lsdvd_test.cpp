// The disc overview of every generator disc against lsdvd (libdvdread), the
// inputs in disc-facts.txt and the stream ids found in the title VOB packs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "disc/disc_reader.h"
#include "platform/file.h"
#include "session/session.h"
#include "stream/record_listing.h"
#include "support/built_disc.h"
#include "support/lsdvd_reader.h"

namespace quillon {
namespace {

// One frame at the slower rate: lengths may differ by the rounding of a frame.
constexpr long kFrameMs = 40;

// Stream and sub-stream ids of the packs of a VOB, as the record listing classifies them.
std::set<int> pack_stream_ids(const std::string& path) {
  std::set<int> ids;
  File f = File::open_read(path);
  std::vector<std::uint8_t> buf(2 * 2048);
  StreamState state;
  for (std::uint64_t n = 0; f.read_at(n * 2048, std::span(buf).first(2048)) == 2048; ++n) {
    RecordFacts r = examine_record(state, Bytes(buf));
    if (r.pack && r.type != sector_navigation && r.type != sector_padding &&
        r.type != sector_illegal)
      ids.insert(static_cast<int>(r.stream_id));
  }
  return ids;
}

class DiscAgainstPeers : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    disc_ = test::built_disc(GetParam());
    if (!disc_.error.empty()) GTEST_SKIP() << disc_.error;
    facts_ = test::DiscFacts::read(disc_.dir);
    ASSERT_EQ(facts_.error(), "");
    std::string error;
    auto d = read_disc(disc_.video_ts(), error);
    ASSERT_TRUE(d) << error;
    model_ = std::move(*d);
  }
  test::BuiltDisc disc_;
  test::DiscFacts facts_;
  DiscModel model_;
};

TEST_P(DiscAgainstPeers, TitlesCellsAndStreamsAgreeWithLsdvd) {
  auto ls = test::run_lsdvd(disc_.dir);
  if (!ls.error.empty()) GTEST_SKIP() << ls.error;
  EXPECT_TRUE(model_.problems.empty()) << model_.problems.front();
  ASSERT_EQ(model_.titles.size(), ls.disc.titles.size());
  EXPECT_EQ(model_.provider, ls.disc.provider_id);
  for (std::size_t i = 0; i < model_.titles.size(); ++i) {
    const DiscTitle& t = model_.titles[i];
    const test::LsdvdTitle& l = ls.disc.titles[i];
    SCOPED_TRACE("title " + std::to_string(t.number));
    EXPECT_EQ(t.title_set, l.title_set);
    EXPECT_EQ(t.title_in_set, l.title_in_set);
    EXPECT_EQ(t.angles, l.angles);
    EXPECT_NEAR(static_cast<long>(t.length_ms), l.length_ms, kFrameMs);
    // The title set's video attributes as lsdvd reads them.
    auto domain = std::find_if(model_.domains.begin(), model_.domains.end(), [&](const auto& d) {
      return d.titles && d.name == "VTS " + std::to_string(t.title_set) + " title";
    });
    ASSERT_NE(domain, model_.domains.end());
    const VideoAttributes& v = domain->video;
    EXPECT_EQ(v.pal ? "PAL" : "NTSC", l.format);
    EXPECT_EQ(v.wide ? "16/9" : "4/3", l.aspect);
    EXPECT_EQ(v.width(), l.width);
    EXPECT_EQ(v.height(), l.height);
    if (v.wide) {
      EXPECT_EQ(v.pan_scan && v.letterbox ? "P&S + Letter"
                : v.pan_scan              ? "Pan&Scan"
                                          : "Letterbox",
                l.df);
    }
    ASSERT_EQ(t.cells.size(), l.cells.size());
    for (std::size_t c = 0; c < t.cells.size(); ++c)
      EXPECT_NEAR(static_cast<long>(t.cells[c].length_ms), l.cells[c].length_ms, kFrameMs);
    ASSERT_EQ(t.audio.size(), l.audio.size());
    for (std::size_t a = 0; a < t.audio.size(); ++a) {
      const AudioAttributes& at = t.audio[a].attributes;
      std::string format = l.audio[a].format;
      while (!format.empty() && format.back() == ' ') format.pop_back();
      EXPECT_EQ(audio_format_name(at.format), format);
      EXPECT_EQ(at.channels, l.audio[a].channels);
      EXPECT_EQ(at.sample_rate, l.audio[a].frequency);
      EXPECT_EQ(at.language, l.audio[a].langcode);
    }
    ASSERT_EQ(t.subpictures.size(), l.subpictures.size());
    for (std::size_t s = 0; s < t.subpictures.size(); ++s)
      EXPECT_EQ(t.subpictures[s].attributes.language, l.subpictures[s].langcode);
    std::vector<std::string> palette;
    for (std::uint32_t p : t.palette) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%06x", p & 0xFFFFFF);
      palette.push_back(buf);
    }
    EXPECT_EQ(palette, l.palette);
  }
}

// lsdvd counts programs as chapters; the chapters are the part-of-title entries dvdauthor was
// given.
TEST_P(DiscAgainstPeers, ChaptersAreThePartsOfTitleNotThePrograms) {
  ASSERT_EQ(model_.titles.size(), facts_.titles.size());
  for (std::size_t i = 0; i < model_.titles.size(); ++i) {
    const DiscTitle& t = model_.titles[i];
    const auto& f = facts_.titles[i];
    SCOPED_TRACE("title " + std::to_string(t.number));
    EXPECT_EQ(t.pgc, f.pgc);
    ASSERT_EQ(t.chapters.size(), f.chapters.size());
    for (std::size_t c = 0; c < t.chapters.size(); ++c) {
      EXPECT_EQ(t.chapters[c].program, f.chapters[c].program);
      EXPECT_NEAR(static_cast<long>(t.chapters[c].start_ms), f.chapters[c].start_ms, kFrameMs);
    }
  }
}

// The ids through the PGC's stream control tables are those of the packs, also where lsdvd's
// differ.
TEST_P(DiscAgainstPeers, StreamIdsAreThoseInTheTitleVobPacks) {
  for (const DiscTitle& t : model_.titles) {
    const auto* set = facts_.title_set(t.title_set);
    ASSERT_NE(set, nullptr);
    std::set<int> muxed, ours;
    for (const auto& a : set->audio) muxed.insert(a.stream_id);
    for (const auto& s : set->subpictures) muxed.insert(s.stream_id);
    for (const DiscAudio& a : t.audio)
      if (a.stream_id) ours.insert(*a.stream_id);
    for (const DiscSubpicture& s : t.subpictures)
      for (const auto& [mode, id] : s.stream_ids) ours.insert(id);
    EXPECT_EQ(ours, muxed) << "title " << t.number;
    // And every one of them is found in a pack of the title set's first VOB.
    std::set<int> packs =
        pack_stream_ids(disc_.video_ts() + "/VTS_0" + std::to_string(t.title_set) + "_1.VOB");
    for (int id : ours) EXPECT_TRUE(packs.count(id)) << std::hex << "stream 0x" << id;
  }
}

// Menus: language units, chains, entry types and the buttons of the menu VOB's navigation packs.
TEST_P(DiscAgainstPeers, MenusAsTheyWereAuthored) {
  std::vector<std::string> ours, authored;
  for (const DiscMenus& m : model_.menus) {
    std::string domain = m.domain == "VMG" ? "vmgm" : "vts" + m.domain.substr(4);
    for (const DiscMenu& menu : m.menus)
      ours.push_back(domain + " " + menu.language + " " + std::to_string(menu.pgc) + " " +
                     menu.entry_type + " " + std::to_string(menu.buttons.value_or(0)));
  }
  for (const auto& f : facts_.menus)
    authored.push_back(f.domain + " " + f.lang + " " + std::to_string(f.pgc) + " " +
                       (f.entry == "ptt" ? "chapter" : f.entry) + " " +
                       std::to_string(f.buttons.size()));
  std::sort(ours.begin(), ours.end());
  std::sort(authored.begin(), authored.end());
  EXPECT_EQ(ours, authored);
}

// A title VOB cut short: its size and the cells past the cut are problem lines.
TEST(DiscProblems, AVobCutShortSaysWhereTheIfoLies) {
  test::BuiltDisc disc = test::built_disc("--cut");
  if (!disc.error.empty()) GTEST_SKIP() << disc.error;
  test::DiscFacts facts = test::DiscFacts::read(disc.dir);
  auto cut = facts.lines("cut");
  ASSERT_EQ(cut.size(), 1u);
  long long sectors = std::stoll(cut[0][2]) / 2048;
  std::string error;
  auto d = read_disc(disc.video_ts(), error);
  ASSERT_TRUE(d) << error;
  auto has = [&](const std::string& part) {
    return std::any_of(d->problems.begin(), d->problems.end(),
                       [&](const std::string& p) { return p.find(part) != std::string::npos; });
  };
  // One line for the cause with what it leaves out, not one per cell and VOBU past the cut.
  EXPECT_TRUE(has("VTS_01_1.VOB...: " + std::to_string(sectors) +
                  " sectors, the IFO gives 519; 2 cell(s) and 5 VOBU(s) lie beyond the VOB files"));
  EXPECT_FALSE(has("cell 3")) << d->problems.front();
  EXPECT_FALSE(has("VOBU 15")) << d->problems.front();
  // Nothing is said of the VMG, whose files are whole.
  EXPECT_FALSE(has("VIDEO_TS"));
}

INSTANTIATE_TEST_SUITE_P(Discs, DiscAgainstPeers,
                         ::testing::Values("", "--lpcm", "--ntsc", "--sets --menus", "--split",
                                           "--lpcm24 --6ch --dts"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::string out;
                           for (char c : name)
                             if (std::isalnum(static_cast<unsigned char>(c))) out += c;
                           return out.empty() ? std::string("sample") : out;
                         });

}  // namespace
}  // namespace quillon
