// The IFO subcommands and the unattended -asm= -obj= assembly, end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "ifo_fixture.h"
#include "platform/format.h"
#include "tables_fixture.h"

namespace quillon::test {
namespace {

std::string q(const std::string& args) {
  return std::string(QUILLON_BINARY) + " " + args;
}
std::string shell_word(const std::string& path) {
  return "'" + path + "'";
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(IfoCli, ContentsPrintsThePageTheWindowShows) {
  for (const char* name : {"VTS_01_0.IFO", "VIDEO_TS.IFO"}) {
    auto r = run_command(q("contents " + shell_word(sample_path(name))));
    ASSERT_EQ(r.status, 0) << r.err;
    TestSession t;
    open_path(t.session(), sample_path(name), false);
    EXPECT_EQ(split_lines(r.out), t.lines());
    EXPECT_EQ(r.err, "");
  }
  TempDir dir;
  write_text(dir.file("BAD.IFO"), "not an ifo file at all");
  auto bad = run_command(q("contents " + shell_word(dir.file("BAD.IFO"))));
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "Illegal IFO file starte code not an ifo f\n");
  auto vob = run_command(q("contents " + shell_word(sample_path("VTS_01_1.VOB"))));
  EXPECT_EQ(vob.status, 1);
  EXPECT_NE(vob.err.find("is not an .IFO file"), std::string::npos) << vob.err;
}

TEST(IfoCli, TablePrintsTheDetailsOfThePrefixLine) {
  auto r = run_command(q("table " + shell_word(sample_path("VTS_01_0.IFO")) + " VTSI_MAT"));
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[0], "VTS Identifier: DVDVIDEO-VTS");
  EXPECT_EQ(lines[22], "Number of audio streams in VTSTT_VOBS: 2");

  // A prefix no line begins with, and a line that has no Details (yet).
  auto none = run_command(q("table " + shell_word(sample_path("VIDEO_TS.IFO")) + " NOPE"));
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("no line of the contents page begins with NOPE"), std::string::npos);
  auto absent =
      run_command(q("table " + shell_word(sample_path("VIDEO_TS.IFO")) + " '** VMG_MAIT'"));
  EXPECT_EQ(absent.status, 1);
  EXPECT_NE(absent.err.find("no Details for the line: ** VMG_MAIT"), std::string::npos);
  auto usage = run_command(q("table " + shell_word(sample_path("VIDEO_TS.IFO"))));
  EXPECT_EQ(usage.status, 2);
}

// Texts and codes of a hostile IFO (control bytes, bytes that are not UTF-8) reach stdout only
// as plain ASCII: a provider or an identifier with "\\xhh" for each such byte, a two-character
// code as the list file writes it.
TEST(IfoCli, TextsAndCodesOfAnyBytesPrintAsPlainText) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("VIDEO_TS"));
  for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_01_1.VOB"})
    std::filesystem::copy_file(sample_path(name), dir.file(std::string("VIDEO_TS/") + name));
  auto ifo = vmg_with_tables(read_file_bytes(sample_path("VIDEO_TS.IFO")),
                             {{vmgi::kPtlMaitSa, ptl_mait_bytes({"\xff\xff", "U\n", "de"}, 1)}});
  const std::string provider = "Bad\x1b[2J\\\xe9\n";
  std::fill_n(ifo.begin() + vmgi::kProvider, vmgi::kProviderLength, 0);
  std::copy(provider.begin(), provider.end(), ifo.begin() + vmgi::kProvider);
  const std::string vmg = dir.file("VIDEO_TS/VIDEO_TS.IFO");
  write_bytes(vmg, ifo);
  std::vector<std::uint8_t> bad(2048, 0);
  const std::string start = "\x01\xffNOT AN IFO";
  std::copy(start.begin(), start.end(), bad.begin());
  write_bytes(dir.file("BAD.IFO"), bad);

  auto plain = [](const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7f); });
  };
  struct Case {
    std::string args;
    std::string line;  // a line of what is printed
  };
  const Case cases[] = {
      {"table " + shell_word(vmg) + " VMGI_MAT", "VMG Provider ID: Bad\\x1b[2J\\x5c\\xe9\\x0a"},
      {"table " + shell_word(vmg) + " VMG_MAIT", "  Country Code of 1: xffff"},
      {"table " + shell_word(vmg) + " VMG_MAIT", "  Country Code of 2: x550a"},
      {"table " + shell_word(vmg) + " VMG_MAIT", "  Country Code of 3: de"},
      {"disc " + shell_word(dir.path()), "Provider: Bad\\x1b[2J\\x5c\\xe9\\x0a"},
      {"contents " + shell_word(dir.file("BAD.IFO")),
       "Illegal IFO file starte code \\x01\\xffNOT AN IFO"},
  };
  for (const Case& c : cases) {
    auto r = run_command(q(c.args));
    EXPECT_TRUE(plain(r.out)) << c.args << ":\n" << r.out;
    auto lines = split_lines(r.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
        << c.args << ": no line " << c.line << " in\n"
        << r.out;
  }
}

TEST(IfoCli, DisassembleAndAssembleThroughTheCommandLine) {
  TempDir dir;
  std::string list = dir.file("VTS_01_0.INI");
  // Without -o the proposed name lands in the current directory.
  auto d = run_command("cd " + shell_word(dir.path()) + " && " +
                       q("disassemble " + shell_word(sample_path("VTS_01_0.IFO"))));
  ASSERT_EQ(d.status, 0) << d.err;
  ASSERT_TRUE(file_exists(list));
  EXPECT_EQ(read_text(list).rfind("[vtsi_mat]\nvts_id=DVDVIDEO-VTS\n", 0), 0u);

  std::string object = dir.file("VTS_01_0.IFO");
  // No VOB beside the object: the cells would point past the title set's end.
  auto no_vobs = run_command(q("assemble " + shell_word(list)));
  EXPECT_EQ(no_vobs.status, 1);
  EXPECT_NE(no_vobs.err.find("no VTS_01_1.VOB is in " + dir.path() +
                             "; assemble where the VOBs are, or name their folder"),
            std::string::npos)
      << no_vobs.err;
  EXPECT_FALSE(file_exists(object));
  // -o defaults to the list file's .IFO; --vobs measures the disc's VOBs.
  const std::string vobs = path_directory(sample_path("VTS_01_1.VOB"));
  auto a = run_command(q("assemble " + shell_word(list) + " --vobs " + shell_word(vobs)));
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.err, "");
  auto b = read_file_bytes(object);
  // The management table and the tables placed behind it, sector by sector.
  ASSERT_EQ(b.size(), 2048u * (be32_at(b, vtsi::kVtsiEa) + 1));
  EXPECT_EQ(std::string(b.begin(), b.begin() + 12), "DVDVIDEO-VTS");

  std::string other = dir.file("other/VTS_01_0.INI");
  auto d2 = run_command(q("disassemble " + shell_word(object) + " -o " + shell_word(other)));
  EXPECT_EQ(d2.status, 1);
  EXPECT_NE(d2.err.find("File system error!: Can not create " + other), std::string::npos);

  // A stop: the old object file stays, the message goes to standard error, exit 1.
  write_text(list, vts_list_text("", {"vts_id"}));
  auto stop = run_command(q("assemble " + shell_word(list) + " -o " + shell_word(object)));
  EXPECT_EQ(stop.status, 1);
  EXPECT_EQ(stop.err, "IFO assembler error!: VTS ID is missing\n");
  EXPECT_EQ(read_file_bytes(object), b);
}

// --annotate: the same keys and values, with words after a ";" that assemble
// skips; the help says so.
TEST(IfoCli, DisassembleAnnotatedWritesWordsBesideTheSameValues) {
  const std::string ifo = shell_word(sample_path("VTS_01_0.IFO"));
  auto plain = run_command(q("disassemble " + ifo + " -o -"));
  auto annotated = run_command(q("disassemble " + ifo + " --annotate -o -"));
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(annotated.status, 0) << annotated.err;
  auto p = split_lines(plain.out), a = split_lines(annotated.out);
  ASSERT_EQ(a.size(), p.size());
  std::size_t commented = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(a[i].substr(0, p[i].size()), p[i]);
    commented += a[i].size() > p[i].size();
  }
  EXPECT_GT(commented, 20u);
  for (const char* line : {"vts_ast_atrt01=04c1656e00000000  ; AC-3 2 ch 48 kHz, en English",
                           "vts_pgc_post1=3008000101c00000  ; CallSS VMGM PGC 1, resume cell 1",
                           "vts_pgc_pb_tm=00000640  ; 0:00:06.000 at 25 fps"})
    EXPECT_NE(annotated.out.find(std::string(line) + "\n"), std::string::npos) << line;
  auto help = run_command(q("help disassemble"));
  EXPECT_NE(help.out.find("--annotate"), std::string::npos) << help.out;
}

TEST(IfoCli, AListFileThatIsAFifoIsRefusedRatherThanWaitedFor) {
  TempDir dir;
  const std::string list = dir.file("VTS_01_0.INI");
  ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
  for (const std::string& args :
       {"assemble " + shell_word(list), "-asm=" + list + " -obj=" + dir.file("VTS_01_0.IFO")}) {
    auto r = run_command("timeout 20 " + q(args));
    EXPECT_EQ(r.status, 1) << args << "\n" << r.err;
    EXPECT_NE(r.err.find("Can not open " + list + ": not a regular file"), std::string::npos)
        << r.err;
  }
  EXPECT_FALSE(file_exists(dir.file("VTS_01_0.IFO")));
}

// A binary file named like a list file (the menu VOB beside the IFO, an IFO
// itself) is not read as one: its bytes would turn into a made-up complaint
// about a missing table.
TEST(IfoCli, AListFileThatIsNotTextIsRefused) {
  const std::string sample = std::string(QUILLON_TEST_DATA) + "/sample/VIDEO_TS/";
  struct Case {
    std::string from, name, says;
  };
  const Case cases[] = {
      {"VTS_01_1.VOB", "VIDEO_TS.VOB", "it is an MPEG program stream"},
      {"VTS_01_0.IFO", "VTS_01_0.INI", "it is an IFO file"},
      {"", "VIDEO_TS.INI", "it holds NUL bytes"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string list = dir.file(c.name);
    if (c.from.empty()) {
      write_text(list, "vmg_id=DVDVIDEO-VMG\n" + std::string(3, '\0') + "\n");
    } else {
      std::filesystem::copy_file(sample + c.from, list);
    }
    auto r =
        run_command(q("assemble " + shell_word(list) + " -o " + shell_word(dir.file("OUT.IFO"))));
    EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err.find(list + " is not an IFO list file: " + c.says), std::string::npos)
        << c.name << "\n"
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(file_exists(dir.file("OUT.IFO"))) << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1)
        << c.name;
  }
}

TEST(IfoCli, QuestionsAreAnsweredNoUnlessYesIsGiven) {
  TempDir dir;
  std::string list = dir.file("VTS_01_0.INI"), object = dir.file("VTS_01_0.IFO");
  write_text(list, vts_list_text());
  make_sized_file(dir.file("VTS_01_1.VOB"), 2049);
  auto no = run_command(q("assemble " + shell_word(list)));
  EXPECT_EQ(no.status, 1);
  EXPECT_NE(no.err.find("is not divisble by 2048"), std::string::npos) << no.err;
  EXPECT_FALSE(file_exists(object));
  auto yes = run_command(q("assemble " + shell_word(list) + " --yes"));
  EXPECT_TRUE(file_exists(object)) << yes.err;
  // One sector of IFO tables, two of title VOB: the title set ends at 1 + (2 + 2).
  EXPECT_EQ(be32_at(read_file_bytes(object), 12), 1u + 4);
}

TEST(IfoCli, BatchAssemblyNeedsNoWindow) {
  TempDir dir;
  std::string list = dir.file("video_ts.ini"), object = dir.file("VIDEO_TS.IFO");
  write_text(list, vmg_list_text());
  auto r = run_command(q("-asm=" + shell_word(list) + " -obj=" + shell_word(object)));
  ASSERT_EQ(r.status, 0) << r.err;
  // Standard output names the tables left out, each on its own line, in file order.
  std::string left;
  for (const char* table : {"VMG_PTT", "VMGM_PGCI_UT"})
    left += format("Left out of VIDEO_TS.IFO: %s (absent in the list file)\n", table);
  left += "Left out of VIDEO_TS.IFO: VMG_MAIT (not assembled by design)\n";
  left += "Left out of VIDEO_TS.IFO: VMG_ATRT (absent in the list file)\n";
  left += "Left out of VIDEO_TS.IFO: VMG_TXTDT (not assembled by design)\n";
  for (const char* table : {"VMGM_C_ADT", "VMGM_VOBU_ADMAP"})
    left += format("Left out of VIDEO_TS.IFO: %s (absent in the list file)\n", table);
  EXPECT_EQ(r.out, left);
  EXPECT_EQ(read_file_bytes(object).size(), 2048u);

  write_text(dir.file("menu.ini"), vmg_list_text());
  auto unknown =
      run_command(q("-obj=" + shell_word(object) + " -asm=" + shell_word(dir.file("menu.ini"))));
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.err,
            "Unknown file type: Can not determin the type of IFO to assemble. File name should "
            "start with either VIDEO_TS or VTS_\n");
  EXPECT_EQ(read_file_bytes(object).size(), 2048u);
}

TEST(IfoCli, OtherOptionCountsAreNoBatchAssembly) {
  // The options are compared in exact case; any count but two is not a batch assembly.
  if (run_command(q("--has-window")).status == 0) GTEST_SKIP() << "a lone option opens the window";
  TempDir dir;
  std::string list = dir.file("video_ts.ini"), object = dir.file("VIDEO_TS.IFO");
  write_text(list, vmg_list_text());
  EXPECT_EQ(run_command(q("-asm=" + shell_word(list))).status, 2);
  EXPECT_EQ(run_command(q("-ASM=" + shell_word(list) + " -obj=" + shell_word(object))).status, 2);
}

}  // namespace
}  // namespace quillon::test
