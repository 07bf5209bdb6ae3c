// IFO files shorter than their tables say where they are cut, in the views,
// the disassembly and the command line's exit status; video object files
// that are there but cannot be read stop the title set assembly.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ifo/registry.h"
#include "ifo/vmgi_mat.h"
#include "support/built_disc.h"
#include "tables_fixture.h"

namespace quillon::test {
namespace {

std::vector<std::uint8_t> first_bytes(const std::string& name, std::size_t n) {
  auto b = read_file_bytes(sample_path(name));
  b.resize(n);
  return b;
}

TEST(CutFiles, ATitleSetFileEndingInsideItsManagementTable) {
  TestSession t;
  auto ifo = first_bytes("VTS_01_0.IFO", 100);
  const std::string path = t.dir.file("VTS_01_0.IFO");
  write_bytes(path, ifo);
  open_path(t.session(), path, false);
  ASSERT_EQ(t.lines().size(), 13u);
  EXPECT_EQ(t.lines().back(), "** The file ends after 100 bytes, inside VTSI_MAT");

  // What lies inside, then where it ends: no zeros shown as start sectors.
  EXPECT_EQ(table_view(t, ifo, "VTSI_MAT"),
            (std::vector<std::string>{
                "VTS Identifier: DVDVIDEO-VTS", "End address of VTS: 536", "End address of VTSI: 8",
                "Specification version number: 1.1", "VTS Category: 00000000",
                "VTSI_MAT: The file ends after 100 bytes; the field at byte 128 lies beyond it"}));

  ProfileFile p = disassembly(t, ifo, "VTS_01_0");
  EXPECT_EQ(section_lines(p, "vtsi_mat"),
            (std::vector<std::string>{"vts_id=DVDVIDEO-VTS", "vts_ea=536", "vtsi_ea=8", "vern=1.1",
                                      "vts_cat=00000000"}));
  EXPECT_EQ(captions(t.shell),
            std::vector<std::string>{"IFO disassembler error!: In [vtsi_mat]: The file ends after "
                                     "100 bytes; vtsi_mat_ea at byte 128 lies beyond it"});
}

TEST(CutFiles, AVideoManagerCutInsideItsFirstPlayChain) {
  TestSession t;
  auto ifo = first_bytes("VIDEO_TS.IFO", 1100);
  auto lines = table_view(t, ifo, "VMGI_MAT");
  EXPECT_EQ(lines.back(),
            "  PGC: The record ends after 76 bytes; sub-picture stream 13 status at byte 76 lies "
            "beyond it");
  EXPECT_TRUE(t.session().ifo.table_cut);
  open_path(t.session(), t.dir.file("SHOWN.IFO"), false);
  EXPECT_EQ(t.lines().back(), "** The file ends after 1100 bytes, inside VMGI_MAT");
}

TEST(CutFiles, CommandLineExitsOneWhereItSaysTheFileIsCut) {
  TempDir dir;
  const std::string path = dir.file("VTS_01_0.IFO");
  write_bytes(path, first_bytes("VTS_01_0.IFO", 100));
  const std::string q = std::string(QUILLON_BINARY) + " ";
  for (const std::string& args :
       {"contents '" + path + "'", "table '" + path + "' VTSI_MAT",
        "disassemble '" + path + "' -o '" + dir.file("VTS_01_0.INI") + "'"}) {
    auto r = run_command(q + args);
    EXPECT_EQ(r.status, 1) << args << "\n" << r.out << r.err;
  }
  auto whole = run_command(q + "table '" + sample_path("VTS_01_0.IFO") + "' PTT_SRPTI");
  EXPECT_EQ(whole.status, 0) << whole.err;
}

// Every table of the registry in a file that ends a few bytes into it: the Details of the
// table and the disassembly of the file say so and exit 1, whichever module reads it.
TEST(CutFiles, EveryTableCutByTheFileExitsOneInTableAndDisassemble) {
  test::BuiltDisc disc = test::built_disc("--sets --menus");
  if (!disc.error.empty()) GTEST_SKIP() << disc.error;
  auto vts = read_file_bytes(disc.video_ts() + "/VTS_01_0.IFO");
  // The video manager with the two tables the generator does not write.
  auto vmg = vmg_with_tables(read_file_bytes(disc.video_ts() + "/VIDEO_TS.IFO"),
                             {{vmgi::kPtlMaitSa, ptl_mait_bytes({"de", "us"}, 2)},
                              {vmgi::kTxtdtMgSa, txtdt_mg_bytes("DVD")}});
  TempDir dir;
  const std::string q = std::string(QUILLON_BINARY) + " ";
  std::size_t checked = 0;
  for (const IfoTable& t : ifo_tables()) {
    if (!t.view) continue;
    SCOPED_TRACE(t.prefix);
    std::vector<std::uint8_t> ifo = t.side == IfoSide::vts ? vts : vmg;
    // A language unit table lies inside its unit table, at the start sector the unit table has.
    std::uint16_t sa_offset = t.sa_offset;
    if (t.placement == Placement::inside_unit_table)
      for (const IfoTable& u : ifo_tables())
        if (u.kind == TableKind::pgci_ut && u.domain == t.domain) sa_offset = u.sa_offset;
    std::size_t start = sa_offset ? std::size_t{get_be32(ifo, sa_offset)} * 2048 : 0;
    ASSERT_TRUE(sa_offset == 0 || start > 0) << "the test disc has no such table";
    std::size_t cut = start ? start + 12 : 300;
    // A language unit table is cut inside its first unit (its header, part of a pointer).
    if (t.placement == Placement::inside_unit_table) cut = start + get_be32(ifo, start + 12) + 12;
    ifo.resize(cut);
    const std::string path = dir.file(t.side == IfoSide::vts ? "VTS_01_0.IFO" : "VIDEO_TS.IFO");
    write_bytes(path, ifo);
    auto table = run_command(q + "table '" + path + "' " + t.prefix);
    EXPECT_EQ(table.status, 1) << table.out << table.err;
    EXPECT_NE(table.out.find("The file ends after"), std::string::npos) << table.out;
    auto list = run_command(q + "disassemble '" + path + "' -o -");
    EXPECT_EQ(list.status, 1) << list.err;
    EXPECT_NE(list.err.find("The file ends after"), std::string::npos) << list.err;
    ++checked;
  }
  EXPECT_GT(checked, 10u);
}

// A title set assembly beside video object names that are no readable files.
TEST(CutFiles, VobNamesThatAreNoFilesStopTheAssembly) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    int kind;  // 0 directory, 1 FIFO, 2 dangling link
  };
  for (const Case& k : {Case{"VTS_01_1.VOB", 0}, Case{"vts_01_1.vob", 1}, Case{"VTS_01_1.VOB", 2},
                        Case{"VTS_01_0.VOB", 0}, Case{"VTS_01_0.VOB", 2}}) {
    TestSession t;
    const std::string vob = t.dir.file(k.name);
    if (k.kind == 0) fs::create_directory(vob);
    if (k.kind == 1) {
      ASSERT_EQ(::mkfifo(vob.c_str(), 0600), 0);
    }
    if (k.kind == 2) fs::create_symlink(t.dir.file("nowhere.vob"), vob);
    auto a = assemble_text(t, "VTS_01_0", vts_list_text());
    EXPECT_EQ(a.result, AssemblyResult::stopped) << k.name << " " << k.kind;
    EXPECT_EQ(captions(t.shell),
              std::vector<std::string>{"File system error!: Can not open " + vob})
        << k.kind;
    EXPECT_TRUE(a.ifo.empty());
  }
}

}  // namespace
}  // namespace quillon::test
