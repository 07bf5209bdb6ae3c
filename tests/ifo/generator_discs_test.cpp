// The discs tools/make-sample-disc builds, each checked with independent readers
// (lsdvd through libdvdread, ffprobe, dvdunauthor) against the disc-facts.txt
// written beside it, so later tests can trust both the discs and their facts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/built_disc.h"
#include "support/lsdvd_reader.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::DiscFacts;

bool have_tool(const std::string& name) {
  return test::run_command("command -v " + name).status == 0;
}

#define REQUIRE_TOOLS(...)            \
  for (const char* t : {__VA_ARGS__}) \
    if (!have_tool(t)) GTEST_SKIP() << t << " is not installed (tools/bootstrap installs it)"

std::string q(const std::string& s) {
  return "'" + s + "'";
}

std::vector<std::uint8_t> file_bytes(const std::string& path, std::uint64_t at, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(at));
  std::vector<std::uint8_t> out(n);
  in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n));
  out.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

// A NAV pack begins a VOBU: a pack header, then the system header and the PCI packet.
bool is_nav_pack(const std::vector<std::uint8_t>& s) {
  auto start_code = [&](std::size_t at, std::uint8_t id) {
    return s.size() >= at + 4 && s[at] == 0 && s[at + 1] == 0 && s[at + 2] == 1 && s[at + 3] == id;
  };
  return start_code(0, 0xba) && start_code(14, 0xbb) && start_code(38, 0xbf);
}

// ffprobe's streams of a file as key=value maps, keyed by stream id ("0x80", "0x1c0").
std::map<std::string, std::map<std::string, std::string>> probe(const std::string& path) {
  test::CommandResult r = test::run_command(
      "ffprobe -v error -show_entries "
      "stream=id,codec_name,channels,sample_rate,bits_per_raw_sample,width,height " +
      q(path));
  std::map<std::string, std::map<std::string, std::string>> out;
  std::map<std::string, std::string> block;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "[/STREAM]") {
      out[block["id"]] = block;
      block.clear();
    } else if (std::size_t eq = line.find('='); eq != std::string::npos) {
      block[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return out;
}

std::string hex_id(int id) {
  std::ostringstream s;
  s << "0x" << std::hex << id;
  return s.str();
}

class GeneratorDisc : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    REQUIRE_TOOLS("ffmpeg", "spumux", "dvdauthor");
    disc_ = test::built_disc(GetParam());
    ASSERT_EQ(disc_.error, "");
    facts_ = DiscFacts::read(disc_.dir);
    ASSERT_EQ(facts_.error(), "");
    ASSERT_FALSE(facts_.titles.empty());
    frame_ms_ = facts_.value("standard") == "NTSC" ? 34 : 40;
  }
  std::string vob(const std::string& name) const { return disc_.video_ts() + "/" + name; }
  // Lengths within one frame: lsdvd counts NTSC frames at 30 per second.
  void expect_near_ms(long lsdvd, long fact, const std::string& what) const {
    EXPECT_LE(std::abs(lsdvd - fact), frame_ms_)
        << what << ": lsdvd " << lsdvd << " ms, facts " << fact << " ms";
  }

  test::BuiltDisc disc_;
  DiscFacts facts_;
  long frame_ms_ = 40;
};

TEST_P(GeneratorDisc, LsdvdReadsTheTitlesOfTheFacts) {
  REQUIRE_TOOLS("lsdvd");
  test::LsdvdResult r = test::run_lsdvd(disc_.dir);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.disc.titles.size(), facts_.titles.size());
  int sets = 0;
  for (const test::LsdvdTitle& t : r.disc.titles) sets = std::max(sets, t.title_set);
  EXPECT_EQ(sets, static_cast<int>(facts_.title_sets.size()));
  for (std::size_t i = 0; i < r.disc.titles.size(); ++i) {
    const test::LsdvdTitle& t = r.disc.titles[i];
    const DiscFacts::Title& f = facts_.titles[i];
    std::string where = "title " + std::to_string(f.number);
    EXPECT_EQ(t.number, f.number);
    EXPECT_EQ(t.title_set, f.title_set) << where;
    EXPECT_EQ(t.title_in_set, f.title_in_set) << where;
    EXPECT_EQ(t.angles, 1) << where;
    EXPECT_EQ(t.format, facts_.value("standard")) << where;
    expect_near_ms(t.length_ms, f.length_ms, where);
    const DiscFacts::TitleSet* set = facts_.title_set(f.title_set);
    ASSERT_NE(set, nullptr) << where;
    std::string aspect = set->aspect;
    std::replace(aspect.begin(), aspect.end(), ':', '/');
    EXPECT_EQ(t.aspect, aspect) << where;

    const DiscFacts::Pgc* pgc = facts_.pgc(f.title_set, f.pgc);
    ASSERT_NE(pgc, nullptr) << where;
    ASSERT_EQ(t.cells.size(), pgc->cells.size()) << where;
    for (std::size_t c = 0; c < t.cells.size(); ++c)
      expect_near_ms(t.cells[c].length_ms, pgc->cells[c].end_ms - pgc->cells[c].start_ms,
                     where + " cell " + std::to_string(c + 1));
    // lsdvd lists programs as chapters: one per program, starting at its first cell.
    ASSERT_EQ(static_cast<int>(t.chapters.size()), pgc->programs) << where;
    for (int p = 1; p <= pgc->programs; ++p) {
      long length = 0;
      int first = 0;
      for (const DiscFacts::Cell& c : pgc->cells) {
        if (c.program != p) continue;
        if (first == 0) first = c.number;
        length += c.end_ms - c.start_ms;
      }
      std::string program = where + " program " + std::to_string(p);
      EXPECT_EQ(t.chapters[static_cast<std::size_t>(p - 1)].start_cell, first) << program;
      expect_near_ms(t.chapters[static_cast<std::size_t>(p - 1)].length_ms, length, program);
    }
    EXPECT_LE(static_cast<int>(f.chapters.size()), pgc->programs) << where;

    ASSERT_EQ(t.audio.size(), set->audio.size()) << where;
    for (std::size_t a = 0; a < t.audio.size(); ++a) {
      const DiscFacts::Audio& fa = set->audio[a];
      std::string stream = where + " audio " + std::to_string(a + 1);
      std::string format = fa.codec == "mp2"                ? "mpeg1"
                           : fa.codec.rfind("lpcm", 0) == 0 ? "lpcm"
                                                            : fa.codec;
      EXPECT_EQ(t.audio[a].format, format) << stream;
      if (format == "lpcm") {
        EXPECT_EQ(t.audio[a].quantization, fa.codec.substr(4) + "bit") << stream;
      }
      EXPECT_EQ(t.audio[a].channels, fa.channels) << stream;
      EXPECT_EQ(t.audio[a].frequency, fa.rate) << stream;
      EXPECT_EQ(t.audio[a].langcode, fa.lang) << stream;
    }
    ASSERT_EQ(t.subpictures.size(), set->subpictures.size()) << where;
    for (std::size_t s = 0; s < t.subpictures.size(); ++s)
      EXPECT_EQ(t.subpictures[s].langcode, set->subpictures[s].lang) << where;
  }
}

TEST_P(GeneratorDisc, FfprobeFindsTheStreamsInTheTitleVobs) {
  REQUIRE_TOOLS("ffprobe");
  const std::map<std::string, std::string> codecs = {
      {"ac3", "ac3"}, {"mp2", "mp2"}, {"lpcm16", "pcm_dvd"}, {"lpcm24", "pcm_dvd"}, {"dts", "dts"}};
  std::string height = facts_.value("standard") == "NTSC" ? "480" : "576";
  for (const DiscFacts::TitleSet& set : facts_.title_sets) {
    char name[16];
    std::snprintf(name, sizeof name, "VTS_%02d_1.VOB", set.number);
    auto streams = probe(vob(name));
    ASSERT_TRUE(streams.count("0x1e0")) << name;
    EXPECT_EQ(streams["0x1e0"]["codec_name"], "mpeg2video") << name;
    EXPECT_EQ(streams["0x1e0"]["height"], height) << name;
    EXPECT_TRUE(streams.count("0x1bf")) << name << " has no NAV packs";
    std::size_t expected = 2 + set.audio.size() + set.subpictures.size();
    EXPECT_EQ(streams.size(), expected) << name;
    for (const DiscFacts::Audio& a : set.audio) {
      // ffprobe names MPEG audio by its PES stream id, the others by sub-stream.
      std::string id = hex_id(a.codec == "mp2" ? 0x100 | a.stream_id : a.stream_id);
      ASSERT_TRUE(streams.count(id)) << name << " has no " << id;
      auto& s = streams[id];
      EXPECT_EQ(s["codec_name"], codecs.at(a.codec)) << id;
      EXPECT_EQ(s["channels"], std::to_string(a.channels)) << id;
      EXPECT_EQ(s["sample_rate"], std::to_string(a.rate)) << id;
      if (a.codec.rfind("lpcm", 0) == 0) {
        EXPECT_EQ(s["bits_per_raw_sample"], a.codec.substr(4)) << id;
      }
    }
    for (const DiscFacts::Subpicture& sp : set.subpictures) {
      std::string id = hex_id(sp.stream_id);
      ASSERT_TRUE(streams.count(id)) << name << " has no " << id;
      EXPECT_EQ(streams[id]["codec_name"], "dvd_subtitle");
    }
  }
  for (const auto& plain : facts_.lines("plain_vob")) {
    ASSERT_FALSE(plain.empty());
    auto streams = probe(disc_.dir + "/" + plain[0]);
    EXPECT_FALSE(streams.count("0x1bf")) << "a plain ffmpeg VOB has no NAV packs";
    ASSERT_EQ(streams.size(), 1 + facts_.lines("plain_audio").size());
    EXPECT_EQ(streams["0x1e0"]["codec_name"], "mpeg2video");
    EXPECT_EQ(streams["0x80"]["codec_name"], "ac3");
  }
}

TEST_P(GeneratorDisc, VobFilesAreAsTheFactsSay) {
  std::vector<std::string> on_disc, in_facts;
  for (const auto& e : std::filesystem::directory_iterator(disc_.video_ts())) {
    std::string n = e.path().filename().string();
    if (n.size() > 4 && n.substr(n.size() - 4) == ".VOB") on_disc.push_back(n);
  }
  for (const DiscFacts::VobFile& v : facts_.vob_files) {
    in_facts.push_back(v.name);
    EXPECT_EQ(std::filesystem::file_size(vob(v.name)), v.bytes) << v.name;
  }
  std::sort(on_disc.begin(), on_disc.end());
  std::sort(in_facts.begin(), in_facts.end());
  EXPECT_EQ(on_disc, in_facts);

  for (const DiscFacts::TitleSet& set : facts_.title_sets) {
    int files = 0;
    for (const std::string& n : on_disc)
      if (n.rfind("VTS_0" + std::to_string(set.number) + "_", 0) == 0 && n[7] != '0') ++files;
    EXPECT_EQ(files, set.vob_files) << "title set " << set.number;
  }
  for (const auto& split : facts_.lines("split")) {
    ASSERT_EQ(split.size(), 4u);
    std::uint64_t sector = std::stoull(split[1]);
    EXPECT_EQ(std::filesystem::file_size(vob(split[2])), sector * 2048) << split[2];
    EXPECT_TRUE(is_nav_pack(file_bytes(vob(split[3]), 0, 2048))) << split[3];
    EXPECT_TRUE(is_nav_pack(file_bytes(vob(split[2]), 0, 2048))) << split[2];
  }
  for (const auto& zeroed : facts_.lines("zeroed_record")) {
    ASSERT_EQ(zeroed.size(), 2u);
    std::uint64_t n = std::stoull(zeroed[1]);
    auto zero = [&](std::uint64_t record) {
      auto b = file_bytes(vob(zeroed[0]), record * 2048, 2048);
      return b.size() == 2048 && std::all_of(b.begin(), b.end(), [](auto x) { return x == 0; });
    };
    EXPECT_TRUE(zero(n));
    EXPECT_FALSE(zero(n - 1));
    EXPECT_FALSE(zero(n + 1));
  }
  for (const auto& cut : facts_.lines("cut")) {
    ASSERT_EQ(cut.size(), 3u);
    std::uint64_t before = std::stoull(cut[1]), after = std::stoull(cut[2]);
    EXPECT_LT(after, before);
    EXPECT_EQ(after % 2048, 0u);
    EXPECT_EQ(std::filesystem::file_size(vob(cut[0])), after);
  }
  for (const auto& plain : facts_.lines("plain_vob")) {
    ASSERT_EQ(plain.size(), 2u);
    auto head = file_bytes(disc_.dir + "/" + plain[0], 0, 20);
    ASSERT_EQ(head.size(), 20u);
    EXPECT_EQ(head[17], 0xbb) << "no system header after the first pack header";
    EXPECT_EQ(std::to_string(head[18] << 8 | head[19]), plain[1]);
  }
}

// dvdunauthor's decompiled XML, cut to what the menus hold: per domain and
// language unit, each PGC's entry ("-" for none) and its number of buttons.
using MenuShape = std::map<std::string, std::vector<std::pair<std::string, int>>>;

MenuShape menus_in(const std::string& xml) {
  MenuShape shape;
  std::string domain, unit;
  bool in_menus = false;
  int titlesets = 0;
  std::istringstream in(xml);
  std::string line;
  auto attribute = [](const std::string& l, const std::string& name) {
    std::size_t at = l.find(name + "=\"");
    if (at == std::string::npos) return std::string("-");
    at += name.size() + 2;
    return l.substr(at, l.find('"', at) - at);
  };
  while (std::getline(in, line)) {
    if (line.find("<vmgm>") != std::string::npos) domain = "vmgm";
    if (line.find("<titleset>") != std::string::npos) domain = "vts" + std::to_string(++titlesets);
    if (line.find("<menus") != std::string::npos) {
      in_menus = true;
      unit = domain + " " + attribute(line, "lang");
    }
    if (line.find("</menus>") != std::string::npos) in_menus = false;
    if (!in_menus) continue;
    if (line.find("<pgc") != std::string::npos)
      shape[unit].push_back({attribute(line, "entry"), 0});
    if (line.find("<button ") != std::string::npos && !shape[unit].empty())
      ++shape[unit].back().second;
  }
  return shape;
}

TEST_P(GeneratorDisc, DvdunauthorFindsTheMenusOfTheFacts) {
  REQUIRE_TOOLS("dvdunauthor");
  test::TempDir dir;
  test::CommandResult r =
      test::run_command("cd " + q(dir.path()) + " && dvdunauthor " + q(disc_.video_ts()));
  std::string xml = test::read_text(dir.file("dvdauthor.xml"));
  ASSERT_NE(xml, "") << r.err;
  MenuShape expected;
  for (const DiscFacts::Menu& m : facts_.menus)
    expected[m.domain + " " + m.lang].push_back({m.entry, static_cast<int>(m.buttons.size())});
  EXPECT_EQ(menus_in(xml), expected);
}

std::string disc_name(const ::testing::TestParamInfo<const char*>& param) {
  std::string name;
  for (char c : std::string(param.param))
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name.empty() ? std::string("sample") : name;
}

INSTANTIATE_TEST_SUITE_P(Options, GeneratorDisc,
                         ::testing::Values("", "--sets", "--menus --split",
                                           "--sets --menus --split", "--lpcm --6ch",
                                           "--lpcm24 --6ch", "--dts", "--plain", "--zero-record 40",
                                           "--cut", "--ntsc --sets --menus"),
                         disc_name);

}  // namespace
}  // namespace quillon
