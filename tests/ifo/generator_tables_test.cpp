// The title search, part-of-title and title set attribute tables of every
// disc tools/make-sample-disc makes, read back by their Details and
// disassembly, against what the generator put in (disc-facts.txt) and what
// lsdvd (libdvdread) reads from the same files.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>

#include "platform/format.h"
#include "support/built_disc.h"
#include "support/lsdvd_reader.h"
#include "tables_fixture.h"

namespace quillon::test {
namespace {

// "    Title set N: FIELD: VALUE" lines of the title search view, by title and field.
std::map<int, std::map<std::string, std::string>> title_fields(
    const std::vector<std::string>& lines) {
  std::map<int, std::map<std::string, std::string>> out;
  for (const std::string& l : lines) {
    int n = 0, used = 0;
    if (std::sscanf(l.c_str(), "    Title set %d: %n", &n, &used) != 1 || used == 0) continue;
    std::string rest = l.substr(static_cast<std::size_t>(used));
    auto colon = rest.rfind(": ");
    if (colon == std::string::npos) continue;
    out[n][rest.substr(0, colon)] = rest.substr(colon + 2);
  }
  return out;
}

// The (PGCN, PGN) entries of each title unit, from the part-of-title view:
// the units' start addresses say how many of the entry lines are theirs.
std::vector<std::vector<std::pair<int, int>>> unit_entries(const std::vector<std::string>& lines) {
  std::vector<int> starts;
  std::vector<std::pair<int, int>> entries;
  int end = 0;
  for (const std::string& l : lines) {
    int n = 0, v = 0, pgcn = 0, pgn = 0;
    if (std::sscanf(l.c_str(), "End byte address of PTT_SRPT table: %d", &v) == 1) end = v + 1;
    if (std::sscanf(l.c_str(), "  Starting memory address of TTU %d: %d", &n, &v) == 2)
      starts.push_back(v);
    if (std::sscanf(l.c_str(), "    Program chain number (PGCN): %d Program number (PG): %d", &pgcn,
                    &pgn) == 2)
      entries.emplace_back(pgcn, pgn);
  }
  std::vector<std::vector<std::pair<int, int>>> units;
  std::size_t next = 0;
  for (std::size_t u = 0; u < starts.size(); ++u) {
    int stop = u + 1 < starts.size() ? starts[u + 1] : end;
    units.emplace_back();
    for (int at = starts[u]; at + 4 <= stop && next < entries.size(); at += 4)
      units.back().push_back(entries[next++]);
  }
  return units;
}

std::uint8_t hex_byte(const std::string& text, std::size_t i) {
  return static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16));
}
std::string lang_of(const std::string& hex, std::size_t byte) {
  std::string s;
  for (std::size_t i : {byte, byte + 1})
    if (char ch = static_cast<char>(hex_byte(hex, 2 * i))) s += ch;
  return s;
}
const char* coding(std::uint8_t b0) {
  switch (b0 >> 5) {
    case 0:
      return "ac3";
    case 2:
      return "mpeg1";
    case 3:
      return "mpeg2";
    case 4:
      return "lpcm";
    case 6:
      return "dts";
  }
  return "?";
}

class GeneratorTables : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratorTables, DetailsAgreeWithTheGeneratorAndLsdvd) {
  const std::string option = GetParam();
  if (!option.empty() && run_command("command -v dvdauthor spumux ffmpeg").status != 0)
    GTEST_SKIP() << "dvdauthor, spumux or ffmpeg is not installed (tools/bootstrap installs them)";
  BuiltDisc disc = built_disc(option);
  ASSERT_EQ(disc.error, "");
  DiscFacts facts = DiscFacts::read(disc.dir);
  ASSERT_EQ(facts.error(), "");
  ASSERT_FALSE(facts.titles.empty());
  TestSession t;
  const std::string vmg = disc.video_ts() + "/VIDEO_TS.IFO";

  // Titles: one entry each, with the title set, its title number and the chapters given.
  auto fields = title_fields(table_view(t, read_file_bytes(vmg), "VMG_PTT"));
  ASSERT_EQ(fields.size(), facts.titles.size());
  for (const DiscFacts::Title& ft : facts.titles) {
    SCOPED_TRACE(format("title %d", ft.number));
    auto& f = fields[ft.number];
    EXPECT_EQ(f["Title set number"], std::to_string(ft.title_set));
    EXPECT_EQ(f["VTS_TTN"], std::to_string(ft.title_in_set));
    EXPECT_EQ(f["Number of PTTs"], std::to_string(ft.chapters.size()));
  }

  // Each title set's part-of-title table: one unit per title, the title's
  // PGC and the program of each chapter.
  for (const DiscFacts::TitleSet& set : facts.title_sets) {
    SCOPED_TRACE(format("title set %d", set.number));
    const std::string vts = disc.video_ts() + format("/VTS_%02d_0.IFO", set.number);
    auto units = unit_entries(table_view(t, read_file_bytes(vts), "PTT_SRPTI"));
    EXPECT_FALSE(t.session().ifo.table_cut);
    ASSERT_EQ(units.size(), static_cast<std::size_t>(set.titles));
    for (const DiscFacts::Title& ft : facts.titles) {
      if (ft.title_set != set.number) continue;
      const auto& unit = units[static_cast<std::size_t>(ft.title_in_set - 1)];
      ASSERT_EQ(unit.size(), ft.chapters.size()) << "title " << ft.number;
      for (std::size_t i = 0; i < unit.size(); ++i) {
        EXPECT_EQ(unit[i].first, ft.pgc) << "title " << ft.number << " chapter " << i + 1;
        EXPECT_EQ(unit[i].second, ft.chapters[i].program)
            << "title " << ft.number << " chapter " << i + 1;
      }
    }
  }

  // lsdvd: title sets, title numbers and angles of the titles; the stream
  // attributes each title set's record repeats.
  LsdvdResult ls = run_lsdvd(disc.dir);
  if (!ls.error.empty()) GTEST_SKIP() << "lsdvd: " << ls.error;
  ASSERT_EQ(ls.disc.titles.size(), fields.size());
  ProfileFile list = disassembly(t, read_file_bytes(vmg), "VIDEO_TS");
  for (const LsdvdTitle& lt : ls.disc.titles) {
    SCOPED_TRACE(format("lsdvd title %d", lt.number));
    auto& f = fields[lt.number];
    EXPECT_EQ(f["Title set number"], std::to_string(lt.title_set));
    EXPECT_EQ(f["VTS_TTN"], std::to_string(lt.title_in_set));
    EXPECT_EQ(f["Number of angles"], std::to_string(lt.angles));

    const std::string p = format("vts_atrt_srp%03d_", lt.title_set);
    const std::string video = list.get("vts_atrt", p + "vts_v_atr", "");
    ASSERT_EQ(video.size(), 5u);
    const std::uint8_t v0 = hex_byte(video, 1);
    EXPECT_EQ(((v0 >> 4) & 3) == 1 ? "PAL" : "NTSC", lt.format);
    EXPECT_EQ(((v0 >> 2) & 3) == 3 ? "16/9" : "4/3", lt.aspect);
    EXPECT_EQ(list.get("vts_atrt", p + "vts_ast_ns", ""), std::to_string(lt.audio.size()));
    for (const LsdvdAudio& a : lt.audio) {
      const std::string hex = list.get("vts_atrt", p + format("vts_ast_atr%02d", a.number), "");
      ASSERT_EQ(hex.size(), 17u) << a.number;
      const std::string bytes = hex.substr(1);
      EXPECT_EQ(lang_of(bytes, 2), a.langcode) << a.number;
      // lsdvd pads its format names ("lpcm ").
      EXPECT_EQ(coding(hex_byte(bytes, 0)), a.format.substr(0, a.format.find(' '))) << a.number;
      EXPECT_EQ((hex_byte(bytes, 2) & 7) + 1, a.channels) << a.number;
      EXPECT_EQ((hex_byte(bytes, 2) >> 4 & 3) == 1 ? 96000 : 48000, a.frequency) << a.number;
    }
    EXPECT_EQ(list.get("vts_atrt", p + "vts_spst_ns", ""), std::to_string(lt.subpictures.size()));
    for (const LsdvdSubpicture& sp : lt.subpictures) {
      const std::string hex = list.get("vts_atrt", p + format("vts_spst_atr%02d", sp.number), "");
      ASSERT_EQ(hex.size(), 13u) << sp.number;
      EXPECT_EQ(lang_of(hex.substr(1), 2), sp.langcode) << sp.number;
    }
  }
}

std::string disc_name(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param[0] ? info.param : "committed";
  std::string out;
  for (char ch : name)
    if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
  return out;
}

INSTANTIATE_TEST_SUITE_P(SampleDiscs, GeneratorTables,
                         ::testing::Values("", "--lpcm", "--ntsc", "--dts", "--sets", "--menus",
                                           "--sets --menus --split"),
                         disc_name);

}  // namespace
}  // namespace quillon::test
