// What the command line prints for every disc the tests know (the committed sample, the
// generator's discs and the fuzzer's hostile disc), compared with what it printed when the
// expected files in tests/data/golden were written: the contents pages, every table's
// Details, the list files and the disc overview in text and JSON. A change to any of them
// shows here, whether it was meant or not.
//
// When an output changes on purpose, write the expected files anew and review the diff:
//   QUILLON_UPDATE_GOLDEN=1 ctest --test-dir build -R GoldenOutput
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/built_disc.h"
#include "support/fixture_bytes.h"
#include "support/hostile_disc.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

const std::string kGolden = std::string(QUILLON_TEST_DATA) + "/golden";

std::string word(const std::string& s) {
  return "'" + s + "'";
}

bool have_tool(const std::string& name) {
  return test::run_command("command -v " + name).status == 0;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A long output (the hostile disc's tables run to tens of thousands of lines) is kept as its
// beginning, its end, and the length and a hash of the whole, so every byte still counts.
std::string abridged(const std::string& text) {
  constexpr std::size_t kEnds = 100;
  std::vector<std::string> lines = lines_of(text);
  if (lines.size() <= 4 * kEnds) return text;
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  std::ostringstream out;
  for (std::size_t i = 0; i < kEnds; ++i) out << lines[i] << "\n";
  out << "[... " << lines.size() - 2 * kEnds << " lines more; all " << text.size()
      << " bytes hash to " << std::hex << hash << std::dec << " ...]\n";
  for (std::size_t i = lines.size() - kEnds; i < lines.size(); ++i) out << lines[i] << "\n";
  return out.str();
}

// One command run in the disc's folder, so the paths it prints are the same wherever the
// disc was built: the command, its standard output, its messages and its exit status.
std::string transcript(const std::string& dir, const std::string& args) {
  test::CommandResult r =
      test::run_command("cd " + word(dir) + " && " + std::string(QUILLON_BINARY) + " " + args);
  std::string out = "$ quillon " + args + "\n" + abridged(r.out);
  if (!r.out.empty() && r.out.back() != '\n') out += "\n[no newline at the end]\n";
  std::istringstream err(r.err);
  for (std::string line; std::getline(err, line);) out += "! " + line + "\n";
  return out + "exit " + std::to_string(r.status) + "\n\n";
}

// Everything the command line reads out of the disc in dir/VIDEO_TS.
std::string disc_transcript(const std::string& dir) {
  std::vector<std::string> ifos;
  for (const auto& e : fs::directory_iterator(dir + "/VIDEO_TS")) {
    std::string name = e.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".IFO") ifos.push_back(name);
  }
  std::sort(ifos.begin(), ifos.end());
  std::string out;
  for (const std::string& name : ifos) {
    std::string ifo = "VIDEO_TS/" + name;
    test::CommandResult page =
        test::run_command("cd " + word(dir) + " && " + QUILLON_BINARY + " contents " + ifo);
    out += transcript(dir, "contents " + ifo);
    // Each line of the page names its table by itself, the way a user gives it.
    for (const std::string& line : lines_of(page.out))
      if (line.find('\'') == std::string::npos)
        out += transcript(dir, "table " + ifo + " " + word(line));
    out += transcript(dir, "disassemble " + ifo + " -o -");
  }
  out += transcript(dir, "disc VIDEO_TS");
  out += transcript(dir, "disc VIDEO_TS --json");
  return out;
}

// Compares with the expected file, or writes it under QUILLON_UPDATE_GOLDEN.
void expect_golden(const std::string& name, const std::string& actual) {
  std::string path = kGolden + "/" + name + ".txt";
  if (std::getenv("QUILLON_UPDATE_GOLDEN")) {
    test::write_text(path, actual);
    return;
  }
  ASSERT_TRUE(fs::is_regular_file(path)) << path << " is missing; write it with "
                                         << "QUILLON_UPDATE_GOLDEN=1 ctest -R GoldenOutput";
  std::string expected = test::read_text(path);
  if (expected == actual) return;
  std::string kept = std::string(QUILLON_BUILD_DIR) + "/golden-actual/" + name + ".txt";
  fs::create_directories(fs::path(kept).parent_path());
  test::write_text(kept, actual);
  std::vector<std::string> e = lines_of(expected), a = lines_of(actual);
  std::size_t i = 0;
  while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
  // The command the first difference belongs to.
  std::string command;
  for (std::size_t j = 0; j < i && j < a.size(); ++j)
    if (a[j].rfind("$ quillon ", 0) == 0) command = a[j];
  ADD_FAILURE() << name << " differs from " << path << " at line " << i + 1 << " (" << command
                << "):\n  expected: " << (i < e.size() ? e[i] : "(end)")
                << "\n  actual:   " << (i < a.size() ? a[i] : "(end)")
                << "\nthe whole output is in " << kept
                << "; if the change is meant, QUILLON_UPDATE_GOLDEN=1 ctest -R GoldenOutput";
}

class GoldenOutput : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenOutput, OfAGeneratorDisc) {
  std::string options = GetParam();
  if (!options.empty())
    for (const char* t : {"ffmpeg", "spumux", "dvdauthor"})
      if (!have_tool(t)) GTEST_SKIP() << t << " is not installed (tools/bootstrap installs it)";
  test::BuiltDisc disc = test::built_disc(options);
  ASSERT_EQ(disc.error, "");
  // "--lpcm --6ch" is kept as 6ch-lpcm.txt.
  std::string name;
  std::istringstream words(test::canonical_options(options));
  for (std::string w; words >> w;)
    name += (name.empty() ? "" : "-") + w.substr(w.rfind("--", 0) == 0 ? 2 : 0);
  if (name.empty()) name = "sample";
  expect_golden(name, disc_transcript(disc.dir));
}

// The generator's options as the other generator-disc suites build them, so no disc is
// built for this suite alone.
INSTANTIATE_TEST_SUITE_P(Discs, GoldenOutput,
                         ::testing::Values("", "--sets", "--menus --split",
                                           "--sets --menus --split", "--lpcm --6ch",
                                           "--lpcm24 --6ch", "--dts", "--plain", "--zero-record 40",
                                           "--cut", "--ntsc --sets --menus"));

TEST(GoldenOutput, OfTheHostileDisc) {
  test::TempDir dir;
  fs::create_directories(dir.file("VIDEO_TS"));
  for (const auto& [file, bytes] : test::hostile_disc_files(
           std::string(QUILLON_TEST_DATA) + "/hostile/overlapping-language-units.disc"))
    test::write_bytes(dir.file("VIDEO_TS/" + file), bytes);
  expect_golden("hostile-overlapping-language-units", disc_transcript(dir.path()));
}

// The list files of the sample disc's IFOs and of copies with tables left out (their start
// sectors zeroed): the disassembly writes the tables the file has, in the order of its
// contents page, and nothing for a table that is not there.
TEST(GoldenOutput, ListFilesOfIfosWithTablesLeftOut) {
  struct Case {
    const char* name;               // of the copy
    const char* ifo;                // of the sample it is made from
    std::size_t zeroed_sa;          // the start sector field zeroed, 0 for none
    bool no_language_unit = false;  // every language unit's start address zeroed
  };
  const Case cases[] = {
      {"VIDEO_TS.IFO", "VIDEO_TS.IFO", 0},
      {"VTS_01_0.IFO", "VTS_01_0.IFO", 0},
      {"VIDEO_TS_no_tt_srpt.IFO", "VIDEO_TS.IFO", 0xc4},
      {"VIDEO_TS_no_vmgm_pgci_ut.IFO", "VIDEO_TS.IFO", 0xc8},
      {"VIDEO_TS_no_vts_atrt.IFO", "VIDEO_TS.IFO", 0xd0},
      {"VIDEO_TS_no_vmgm_c_adt.IFO", "VIDEO_TS.IFO", 0xd8},
      {"VIDEO_TS_no_vmgm_lu.IFO", "VIDEO_TS.IFO", 0, true},
      {"VTS_01_0_no_ptt_srpt.IFO", "VTS_01_0.IFO", 0xc8},
      {"VTS_01_0_no_vtsm_pgci_ut.IFO", "VTS_01_0.IFO", 0xd0},
      {"VTS_01_0_no_vts_tmapt.IFO", "VTS_01_0.IFO", 0xd4},
      {"VTS_01_0_no_vtsm_vobu_admap.IFO", "VTS_01_0.IFO", 0xdc},
      {"VTS_01_0_no_vts_c_adt.IFO", "VTS_01_0.IFO", 0xe0},
      {"VTS_01_0_no_vtsm_lu.IFO", "VTS_01_0.IFO", 0, true},
  };
  // Where the management table keeps the menu unit table's start sector.
  auto unit_table_sa = [](const std::string& ifo) -> std::size_t {
    return ifo == "VIDEO_TS.IFO" ? 0xc8 : 0xd0;
  };
  test::TempDir dir;
  std::string out;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::ifstream in(std::string(QUILLON_TEST_DATA) + "/sample/VIDEO_TS/" + k.ifo,
                     std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 2048u);
    if (k.zeroed_sa) {
      ASSERT_NE(test::be32_at(bytes, k.zeroed_sa), 0u) << "the sample has the table";
      test::put_be32(bytes, k.zeroed_sa, 0);
    }
    if (k.no_language_unit) {
      // The unit table stays; each of its search pointers loses its unit.
      const std::size_t ut = std::size_t{test::be32_at(bytes, unit_table_sa(k.ifo))} * 2048;
      ASSERT_GT(ut, 0u);
      const std::size_t units = test::be32_at(bytes, ut) >> 16;
      ASSERT_GT(units, 0u);
      for (std::size_t i = 0; i < units; ++i) test::put_be32(bytes, ut + 8 + 8 * i + 4, 0);
    }
    test::write_bytes(dir.file(k.name), bytes);
    out += transcript(dir.path(), std::string("disassemble ") + k.name + " -o -");
  }
  expect_golden("list-files-with-tables-left-out", out);
}

}  // namespace
}  // namespace quillon
