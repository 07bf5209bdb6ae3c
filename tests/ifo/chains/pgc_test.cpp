// Program chain records: the text view, the list-file form, assembly with its
// reports, layout and copy, round trips, and records cut by their buffer.
#include "ifo/chains/pgc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dvd/nav_command.h"
#include "ifo/list_file.h"
#include "ifo/values.h"
#include "pgc_fixture.h"
#include "platform/file.h"
#include "platform/format.h"
#include "support/fixture_bytes.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::get_be16;
using test::get_be32;

using test::busy_pgc;
using test::make_pgc;
using test::PgcSpec;
using test::TestSession;

std::vector<std::string> view(TestSession& t, const std::vector<std::uint8_t>& buf,
                              std::uint16_t indent, std::uint32_t offset = 0) {
  t.listing().clear();
  view_pgc(t.ifo(), indent, buf, offset);
  return t.lines();
}

// Assembles the section and copies the record into a zeroed buffer of the laid-out size.
std::vector<std::uint8_t> assemble(TestSession& t, const std::string& section,
                                   const std::string& prefix) {
  assemble_pgc(t.ifo(), section, prefix);
  std::vector<std::uint8_t> out(layout_pgc(t.ifo()), 0);
  copy_pgc(t.ifo(), out);
  return out;
}

std::vector<std::uint8_t> round_trip(TestSession& t, const std::vector<std::uint8_t>& rec,
                                     const std::string& section, const std::string& prefix) {
  IfoContext& s = t.ifo();
  std::string path = t.dir.file("VTS_01_0.INI");
  start_list_file(s, path);
  disassemble_pgc(s, rec, 0, prefix, section);
  EXPECT_TRUE(save_list_file(s));
  s.ifo.list_file.clear();
  EXPECT_TRUE(load_list_file(s, path));
  return assemble(t, section, prefix);
}

std::vector<std::string> texts(const std::vector<Message>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(m.text);
  return out;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::string s = test::read_text(path);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

TEST(PgcView, ShowsEveryFieldAfterTheIndent) {
  TestSession t;
  PgcSpec p = busy_pgc();
  auto rec = make_pgc(p);
  auto lines = view(t, rec, 5);
  for (const auto& l : lines) ASSERT_EQ(l.substr(0, 5), "     ") << l;
  std::vector<std::string> body;
  for (const auto& l : lines) body.push_back(l.substr(5));

  std::vector<std::string> expect = {"PGC: Number of Programs: 3", "PGC: Number of Cells: 3",
                                     "PGC: Play Back Time: 01:23:45.27",
                                     "PGC: Prohibited user operations: 80000001"};
  for (int n = 1; n <= 8; ++n)
    expect.push_back(format("PGC: Audio stream %d status: %04x", n, 0x8000 | ((n - 1) << 8)));
  for (int n = 1; n <= 32; ++n)
    expect.push_back(format("PGC: Sub-Picture stream %d status: %08x", n, 0x80000000u + n - 1));
  for (const char* l :
       {"PGC: Next PGC number: 2", "PGC: Previous PGC number: 65535", "PGC: Go Up PGC number: 1",
        "PGC: PG Play back mode: 81", "PGC: Still time in seconds (255 = infinite): 255",
        "PGC: Sub-Picture palette as YCrCb:"})
    expect.push_back(l);
  for (int c = 0; c < 16; ++c) expect.push_back(format("  Color %d: %03d-128-128", c, 16 + c));
  auto cmd = [](const test::Command& c) {
    return hex_bytes_text(c, false) + describe_nav_command(NavCommand(c.data(), 8));
  };
  for (const std::string& l :
       {std::string("PGC: Memory offset of PGC Command Table: 236"),
        std::string("    There are 1 Pre Commands"), "      1: " + cmd(p.pre[0]),
        std::string("    There are 1 Post Commands"), "      1: " + cmd(p.post[0]),
        std::string("    There are 2 Cell Commands"), "      1: " + cmd(p.cell_commands[0]),
        "      2: " + cmd(p.cell_commands[1]),
        // 236 + 8 + 4 commands: the map at 276, padded to 4 bytes, playback at 280, position at 352
        std::string("PGC: Memory offset of PGC Program Map: 276")})
    expect.push_back(l);
  for (int n = 1; n <= 3; ++n)
    expect.push_back(format("    Entry cell number for Program %d: %d", n, n));
  expect.push_back("PGC: Memory offset of Cell Playback Information Table: 280");
  for (int n = 1; n <= 3; ++n) {
    expect.push_back(format("    Cell %d category: %x 0 0 %d", n, n == 3 ? 8 : 0, n));
    expect.push_back(format("    Cell %d Play Back Time: 00:00:02.00", n));
    expect.push_back(format("    Cell %d entry point sector: %d", n, 100 * n));
    expect.push_back(format("    Cell %d first ILVU VOBU end sector: 0", n));
    expect.push_back(format("    Cell %d start sector of last VOUB: %d", n, 100 * n + 50));
    expect.push_back(n == 3 ? std::string("    Cell 3 last sector of this cell: -2")
                            : format("    Cell %d last sector of this cell: %d", n, 100 * n + 99));
  }
  expect.push_back("PGC: Memory offset of Cell Position Information Table: 352");
  for (int n = 1; n <= 3; ++n) expect.push_back(format("    VOB ID number 1 of this Cell %d", n));
  EXPECT_EQ(body, expect);
  EXPECT_NE(cmd(p.pre[0]), hex_bytes_text(p.pre[0], false));  // the text really is appended
}

TEST(PgcView, EmptyRecordAndMissingTablesWithCounts) {
  TestSession t;
  auto empty = make_pgc(PgcSpec{});
  auto lines = view(t, empty, 2);
  ASSERT_EQ(lines.size(), 4u + 8 + 32 + 6 + 16 + 8);
  EXPECT_EQ(lines[2], "  PGC: Play Back Time: 00:00:00.00");
  std::vector<std::string> tail(lines.end() - 8, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "  PGC: Memory offset of PGC Command Table: 0",
                      "      There is no PGC Command Table",
                      "  PGC: Memory offset of PGC Program Map: 0",
                      "      There is no PGC Program Map",
                      "  PGC: Memory offset of Cell Playback Information Table: 0",
                      "      There is no PGC Playback Information Table",
                      "  PGC: Memory offset of Cell Position Information Table: 0",
                      "      There is no Cell Position Information Table",
                  }));

  // Counts without their tables: each missing table says so.
  auto counted = empty;
  counted[2] = 0x82;  // the top bit is not part of the count
  counted[3] = 4;
  lines = view(t, counted, 0);
  EXPECT_EQ(lines[0], "PGC: Number of Programs: 2");
  std::vector<std::string> errors;
  for (const auto& l : lines)
    if (l.find("ERROR") != std::string::npos) errors.push_back(l);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "      This is an ERROR as there are 2 programs",
                        "      This is an ERROR as there are 4 cells in this program.",
                        "      This is an ERROR as there are 4 cells",
                    }));
}

TEST(PgcDisassembly, EmptyRecordWritesTheFixedKeysAndFourZeroOffsets) {
  TestSession t;
  IfoContext& s = t.ifo();
  start_list_file(s, t.dir.file("VIDEO_TS.INI"));
  disassemble_pgc(s, make_pgc(PgcSpec{}), 0, "pgc_", "fp_pgci");
  std::vector<std::string> keys = {"pgc_cnt", "pgc_pb_tm", "pgc_uop_ctl"};
  for (int n = 1; n <= 8; ++n) keys.push_back(format("pgc_ast_ctlt%02d", n));
  for (int n = 1; n <= 32; ++n) keys.push_back(format("pgc_spst_ctlt%02d", n));
  keys.push_back("pgc_nv_ctl");
  for (int n = 1; n <= 16; ++n) keys.push_back(format("pgc_sp_plt%02d", n));
  keys.push_back("pgc_cmdt_sa");
  keys.push_back("pgc_pgmap_sa");
  keys.push_back("pgc_c_pbit_sa");
  keys.push_back("pgc_c_posit_sa");
  EXPECT_EQ(s.ifo.list_file.keys("fp_pgci"), keys);
  for (const char* k : {"pgc_cmdt_sa", "pgc_pgmap_sa", "pgc_c_pbit_sa", "pgc_c_posit_sa"})
    EXPECT_EQ(lookup_value(s, "fp_pgci", k), "0") << k;
  EXPECT_EQ(lookup_value(s, "fp_pgci", "pgc_cnt"), "00000000");
  EXPECT_EQ(lookup_value(s, "fp_pgci", "pgc_nv_ctl"), "0000000000000000");
  EXPECT_TRUE(t.shell.messages.empty());
}

TEST(PgcDisassembly, BusyRecordKeysAndValues) {
  TestSession t;
  IfoContext& s = t.ifo();
  start_list_file(s, t.dir.file("VTS_01_0.INI"));
  disassemble_pgc(s, make_pgc(busy_pgc()), 0, "vts_pgc_", "vts_pgcit01");
  struct Expect {
    const char* key;
    const char* value;
  };
  const Expect expect[] = {
      {"vts_pgc_cnt", "00000303"},
      {"vts_pgc_pb_tm", "012345e7"},
      {"vts_pgc_uop_ctl", "80000001"},
      {"vts_pgc_ast_ctlt02", "8100"},
      {"vts_pgc_spst_ctlt32", "8000001f"},
      {"vts_pgc_nv_ctl", "0002ffff000181ff"},
      {"vts_pgc_sp_plt16", "001f8080"},
      {"vts_pgc_cmdt_sa", "236"},
      {"vts_pgc_cmdt_pre_ns", "1"},
      {"vts_pgc_cmdt_post_ns", "1"},
      {"vts_pgc_cmdt_cmds_ns", "2"},
      {"vts_pgc_pre1", "3006000100c00000"},
      {"vts_pgc_post1", "3008000101c00000"},
      {"vts_pgc_cell2", "7100000100020000"},
      {"vts_pgc_pgmap_sa", "276"},
      {"vts_pgc_pgmap_prog_entry_cell03", "3"},
      {"vts_pgc_c_pbit_sa", "280"},
      {"vts_pgc_c_pbit_cell003_cat", "08000003"},
      {"vts_pgc_c_pbit_cell001_pbtm", "00000240"},
      {"vts_pgc_c_pbit_cell002_fvobu_sa", "200"},
      {"vts_pgc_c_pbit_cell002_filvu_ea", "0"},
      {"vts_pgc_c_pbit_cell002_lvobu_sa", "250"},
      {"vts_pgc_c_pbit_cell003_lvobu_ea", "-2"},
      {"vts_pgc_c_posit_sa", "352"},
      {"vts_pgc_c_posit_cell002_vobid", "1"},
      {"vts_pgc_c_posit_cell003_cellid", "3"},
  };
  for (const auto& e : expect) EXPECT_EQ(lookup_value(s, "vts_pgcit01", e.key), e.value) << e.key;
  // Commands come group after group, each cell's keys together.
  auto keys = s.ifo.list_file.keys("vts_pgcit01");
  auto at = [&](const char* k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
  EXPECT_LT(at("vts_pgc_cmdt_cmds_ns"), at("vts_pgc_pre1"));
  EXPECT_LT(at("vts_pgc_pre1"), at("vts_pgc_post1"));
  EXPECT_LT(at("vts_pgc_post1"), at("vts_pgc_cell1"));
  EXPECT_EQ(at("vts_pgc_c_pbit_cell001_lvobu_ea") + 1, at("vts_pgc_c_pbit_cell002_cat"));
  EXPECT_EQ(at("vts_pgc_c_posit_cell001_cellid") + 1, at("vts_pgc_c_posit_cell002_vobid"));
  EXPECT_EQ(keys.back(), "vts_pgc_c_posit_cell003_cellid");
}

TEST(PgcRoundTrip, BuiltRecordsComeBackByteForByte) {
  PgcSpec no_commands = busy_pgc();
  no_commands.pre.clear();
  no_commands.post.clear();
  no_commands.cell_commands.clear();
  PgcSpec empty_table = no_commands;
  empty_table.empty_command_table = true;
  PgcSpec even_map = busy_pgc();
  even_map.entry_cells = {1, 3};
  PgcSpec only_cells;
  only_cells.cells = busy_pgc().cells;
  PgcSpec many;
  for (int i = 0; i < 200; ++i)
    many.cell_commands.push_back({0x20, 0x04, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(i)});
  for (int i = 0; i < 99; ++i) many.entry_cells.push_back(static_cast<std::uint8_t>(i + 1));
  const PgcSpec cases[] = {PgcSpec{}, busy_pgc(), no_commands, empty_table,
                           even_map,  only_cells, many};
  for (const PgcSpec& p : cases) {
    TestSession t;
    auto rec = make_pgc(p);
    EXPECT_EQ(round_trip(t, rec, "vts_pgcit01", "vts_pgc_"), rec);
    EXPECT_TRUE(t.shell.messages.empty()) << t.shell.messages.front().text;
  }
}

// The list file keeps a command's eight bytes whatever they say: 200,000 random
// commands, reserved patterns among them, in chains of 384 come back byte for
// byte, and each command's line in the view starts with its own bytes.
TEST(PgcRoundTrip, RandomCommandsComeBackByteForByte) {
  std::mt19937_64 random(24);
  TestSession t;
  IfoContext& s = t.ifo();
  std::string path = t.dir.file("VTS_01_0.INI");
  start_list_file(s, path);
  std::vector<std::vector<std::uint8_t>> chains;
  for (int chain = 0; chain * 384 < 200000; ++chain) {
    PgcSpec p;
    std::vector<std::string> hex;
    for (auto* group : {&p.pre, &p.post, &p.cell_commands})
      for (int i = 0; i < 128; ++i) {
        std::uint64_t w = random(), zero = random();
        test::Command c{};
        // Bytes zeroed at random make the decoded forms as common as the reserved ones.
        for (std::size_t b = 0; b < 8; ++b)
          c[b] = (zero >> b) & 1 ? std::uint8_t{0} : static_cast<std::uint8_t>(w >> (8 * b));
        group->push_back(c);
        hex.push_back(hex_bytes_text(c, false));
      }
    chains.push_back(make_pgc(p));
    disassemble_pgc(s, chains.back(), 0, "vts_pgc_", format("vts_pgcit%03d", chain + 1));
    std::vector<std::string> shown;
    for (const std::string& l : view(t, chains.back(), 0)) {
      std::size_t colon = l.find(": ");
      if (l.rfind("      ", 0) == 0 && colon != std::string::npos && colon + 18 <= l.size() &&
          l.find_first_not_of("0123456789", 6) == colon)
        shown.push_back(l.substr(colon + 2, 16));
    }
    ASSERT_EQ(shown, hex) << "chain " << chain + 1;
  }
  ASSERT_TRUE(save_list_file(s));
  s.ifo.list_file.clear();
  ASSERT_TRUE(load_list_file(s, path));
  for (std::size_t n = 0; n < chains.size(); ++n)
    ASSERT_EQ(assemble(t, format("vts_pgcit%03zu", n + 1), "vts_pgc_"), chains[n])
        << "chain " << n + 1;
  EXPECT_TRUE(t.shell.messages.empty()) << t.shell.messages.front().text;
}

TEST(PgcRoundTrip, SampleDiscChainsComeBackByteForByte) {
  // The first-play chain behind VMGI_MAT, and the title chain of the title set.
  auto vmg = read_file(test::sample_path("VIDEO_TS.IFO"));
  auto vts = read_file(test::sample_path("VTS_01_0.IFO"));
  ASSERT_GE(vmg.size(), 2292u);
  ASSERT_GE(vts.size(), 2048u);
  std::uint32_t pgcit = get_be32(vts, 204) * 2048;
  ASSERT_LT(pgcit + 16, vts.size());
  std::uint32_t title = pgcit + get_be32(vts, pgcit + 12);
  struct Case {
    const std::vector<std::uint8_t>* file;
    std::uint32_t offset;
    const char* prefix;
    const char* section;
  };
  const Case cases[] = {{&vmg, 1024, "pgc_", "fp_pgci"}, {&vts, title, "vts_pgc_", "vts_pgcit01"}};
  for (const auto& c : cases) {
    TestSession t;
    IfoContext& s = t.ifo();
    start_list_file(s, t.dir.file("VIDEO_TS.INI"));
    disassemble_pgc(s, *c.file, c.offset, c.prefix, c.section);
    auto back = assemble(t, c.section, c.prefix);
    ASSERT_LE(c.offset + back.size(), c.file->size());
    EXPECT_EQ(back, std::vector<std::uint8_t>(c.file->begin() + c.offset,
                                              c.file->begin() + c.offset + back.size()))
        << c.section;
    EXPECT_TRUE(t.shell.messages.empty());
  }
  // What the sample was made with: three chapters as three programs on three cells.
  TestSession t;
  auto lines = view(t, vts, 5, title);
  EXPECT_EQ(lines[0], "     PGC: Number of Programs: 3");
  EXPECT_EQ(lines[1], "     PGC: Number of Cells: 3");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "         There are 1 Post Commands"),
            lines.end());
  EXPECT_EQ(lines.back(), "         VOB ID number 1 of this Cell 3");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("ERROR") != l.npos; }),
            0);
}

// List-file text for assembly tests: "key=value" lines of one section.
void load_section(TestSession& t, const std::string& section, const std::string& body) {
  std::string path = t.dir.file("VTS_01_0.INI");
  test::write_text(path, "[" + section + "]\n" + body);
  ASSERT_TRUE(load_list_file(t.ifo(), path));
}

// The keys of the fixed part, zero unless overridden, so a test only adds what it is about.
std::string fixed_keys(const std::string& prefix, const std::string& cnt,
                       const std::map<std::string, std::string>& values = {}) {
  std::vector<std::string> keys = {"pb_tm", "uop_ctl", "nv_ctl"};
  for (int n = 1; n <= 8; ++n) keys.push_back(format("ast_ctlt%02d", n));
  for (int n = 1; n <= 32; ++n) keys.push_back(format("spst_ctlt%02d", n));
  for (int n = 1; n <= 16; ++n) keys.push_back(format("sp_plt%02d", n));
  std::string out = prefix + "cnt=" + cnt + "\n";
  for (const auto& k : keys) {
    auto v = values.find(k);
    // A byte string is read digit pair by pair: a zero one takes all its digits.
    const std::string zero = k == "pb_tm" ? "00000000" : k == "nv_ctl" ? "0000000000000000" : "0";
    out += prefix + k + "=" + (v == values.end() ? zero : v->second) + "\n";
  }
  return out;
}

TEST(PgcAssembly, ThreeProgramsPadTheMapAndTheCellTableFollowsIt) {
  TestSession t;
  std::string body = fixed_keys("p_", "00000301");
  for (int n = 1; n <= 3; ++n) body += format("p_pgmap_prog_entry_cell%02d=%d\n", n, n);
  body +=
      "p_c_pbit_cell001_cat=00000001\np_c_pbit_cell001_pbtm=x00000240\n"
      "p_c_pbit_cell001_fvobu_sa=0\np_c_pbit_cell001_filvu_ea=0\n"
      "p_c_pbit_cell001_lvobu_sa=5\np_c_pbit_cell001_lvobu_ea=9\n";
  load_section(t, "s", body);
  auto rec = assemble(t, "s", "p_");
  EXPECT_TRUE(t.shell.messages.empty());
  ASSERT_EQ(rec.size(), 236u + 4 + 24);
  EXPECT_EQ(get_be16(rec, 228), 0);    // no commands
  EXPECT_EQ(get_be16(rec, 230), 236);  // so the map starts right after the fixed part
  EXPECT_EQ(get_be16(rec, 232), 240);
  EXPECT_EQ(get_be16(rec, 234), 0);
  EXPECT_EQ(std::vector<std::uint8_t>(rec.begin() + 236, rec.begin() + 240),
            (std::vector<std::uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(rec[240 + 7], 0x40);  // the "x" in front of the time is skipped
  EXPECT_EQ(get_be32(rec, 240 + 20), 9u);
}

TEST(PgcAssembly, CommandTableHeaderAndPlacement) {
  TestSession t;
  std::string body =
      fixed_keys("p_", "00000000") +
      "p_cmdt_pre_ns=1\np_cmdt_post_ns=0\np_cmdt_cmds_ns=2\n"
      "p_pre1=x3006000100c00000\np_cell1=0000000000000000\np_cell2=7100000100020000\n"
      "p_pgmap_prog_entry_cell01=1\np_pgmap_prog_entry_cell02=2\n";
  load_section(t, "s", body);
  auto rec = assemble(t, "s", "p_");
  ASSERT_EQ(t.shell.messages.size(), 1u);  // cnt says 0 programs, the map holds 2
  EXPECT_EQ(t.shell.messages[0].caption, "Statement error vts_pgcit");
  ASSERT_EQ(rec.size(), 236u + 8 + 24 + 2);
  EXPECT_EQ(get_be16(rec, 228), 236);
  EXPECT_EQ(get_be16(rec, 230), 236 + 8 + 24);
  const std::vector<std::uint8_t> header = {0, 1, 0, 0, 0, 2, 0, 31};
  EXPECT_EQ(std::vector<std::uint8_t>(rec.begin() + 236, rec.begin() + 244), header);
  EXPECT_EQ(rec[244], 0x30);
  EXPECT_EQ(rec[244 + 16], 0x71);
}

TEST(PgcAssembly, CountChecksAgainstTheMapAndTheCells) {
  struct Case {
    const char* cnt;
    int map_entries;
    int cells;
    bool program_message;
    bool cell_message;
  };
  const Case cases[] = {
      {"00000300", 3, 0, false, false},  // 3 is the padded count 4 minus 1
      {"00000400", 3, 0, false, false},  // 4 is the padded count itself
      {"00000200", 3, 0, true, false},   // the case of a hand-edited cnt
      {"00008300", 3, 0, false, false},  // only the low 7 bits count
      {"00000002", 0, 2, false, false}, {"00000003", 0, 2, false, true},
      {"00000100", 0, 0, true, false},
  };
  for (const auto& c : cases) {
    TestSession t;
    std::string body = fixed_keys("vtsm_pgc_", c.cnt);
    for (int n = 1; n <= c.map_entries; ++n)
      body += format("vtsm_pgc_pgmap_prog_entry_cell%02d=%d\n", n, n);
    for (int n = 1; n <= c.cells; ++n)
      for (const char* k : {"cat", "pbtm", "fvobu_sa", "filvu_ea", "lvobu_sa", "lvobu_ea"})
        body += format("vtsm_pgc_c_pbit_cell%03d_%s=%s\n", n, k,
                       k[0] == 'c' || k[1] == 'b' ? "00000000" : "0");
    load_section(t, "vtsm_lu01_01", body);
    assemble(t, "vtsm_lu01_01", "vtsm_pgc_");
    std::vector<std::string> expect;
    if (c.program_message)
      expect.push_back(
          format("Number of Programs in cnt not equal to number of programs defined "
                 "in PGMAP_PROG (in [vtsm_lu01_01], menu chain 1 of language unit 1: "
                 "cnt gives %lu, the map lists %d)",
                 std::stoul(std::string(c.cnt).substr(4, 2), nullptr, 16) & 0x7f, c.map_entries));
    if (c.cell_message)
      expect.push_back(
          format("In [%s] at [vtsm_lu01_01] the number of Cells in cnt not equal to number of "
                 "cells defined in C_PBIT. Cell count = 3 and C_PBIT = 2 ",
                 t.dir.file("VTS_01_0.INI").c_str()));
    EXPECT_EQ(texts(t.shell.messages), expect) << c.cnt;
    for (const auto& m : t.shell.messages) EXPECT_EQ(m.caption, "Statement error vts_pgcit");
  }
}

TEST(PgcAssembly, EveryMissingFieldKeyIsReportedInReadingOrder) {
  TestSession t;
  load_section(t, "fp_pgci",
               "pgc_c_posit_cell001_vobid=1\npgc_c_pbit_cell001_cat=00000000\n"
               "pgc_c_pbit_cell001_lvobu_sa=$\npgc_cmdt_pre_ns=2\npgc_pre2=1000000000000000\n");
  auto rec = assemble(t, "fp_pgci", "pgc_");
  std::vector<std::string> expect = {"pgc_c_posit_cell001_cellid",
                                     "pgc_c_pbit_cell001_pbtm",
                                     "pgc_c_pbit_cell001_fvobu_sa",
                                     "pgc_c_pbit_cell001_filvu_ea",
                                     "pgc_c_pbit_cell001_lvobu_sa",
                                     "pgc_c_pbit_cell001_lvobu_ea",
                                     "pgc_pre1",
                                     "pgc_cnt"};
  // cnt names no cell, the list file one.
  std::size_t counts_at = expect.size();
  expect.push_back("pgc_pb_tm");
  expect.push_back("pgc_uop_ctl");
  for (int n = 1; n <= 8; ++n) expect.push_back(format("pgc_ast_ctlt%02d", n));
  for (int n = 1; n <= 32; ++n) expect.push_back(format("pgc_spst_ctlt%02d", n));
  expect.push_back("pgc_nv_ctl");
  for (int n = 1; n <= 16; ++n) expect.push_back(format("pgc_sp_plt%02d", n));
  // Every chain's reports share one caption; the text says which chain.
  for (std::string& key : expect) key += " in [fp_pgci], the first-play chain";
  auto got = texts(t.shell.messages);
  ASSERT_EQ(got.size(), expect.size() + 1);
  EXPECT_NE(got[counts_at].find("the number of Cells in cnt"), std::string::npos);
  got.erase(got.begin() + static_cast<std::ptrdiff_t>(counts_at));
  EXPECT_EQ(got, expect);
  for (const auto& m : t.shell.messages) {
    if (m.text.find("Cells") == std::string::npos) {
      EXPECT_EQ(m.caption, "Statement missing in vts_pgcit");
    }
  }

  // The missing pre-command is skipped, the second moves up; the header counts
  // the one command written, so nothing behind the table reads as a command.
  ASSERT_EQ(rec.size(), 236u + 8 + 8 + 24 + 4);
  EXPECT_EQ(get_be16(rec, 236), 1);
  EXPECT_EQ(get_be16(rec, 236 + 6), 15);
  EXPECT_EQ(rec[244], 0x10);
  EXPECT_EQ(get_be32(rec, 252 + 16), 0u);  // the "$" value counts as missing
  EXPECT_EQ(get_be16(rec, 252 + 24), 1);   // the cell position is kept without its cell ID
}

TEST(PgcAssembly, ValueNotations) {
  TestSession t;
  load_section(t, "s",
               fixed_keys("p_", "x00000000",
                          {{"ast_ctlt01", "x8000"},
                           {"ast_ctlt02", "8000"},
                           {"uop_ctl", "x1"},
                           {"sp_plt01", "00108080"},
                           {"nv_ctl", "x000100020003ff10"},
                           {"spst_ctlt01", "8a0b0c0d;"}}));
  auto rec = assemble(t, "s", "p_");
  EXPECT_TRUE(t.shell.messages.empty());
  EXPECT_EQ(get_be16(rec, 12), 0x8000);  // with and without the leading x
  EXPECT_EQ(get_be16(rec, 14), 0x8000);
  EXPECT_EQ(get_be32(rec, 8), 1u);
  EXPECT_EQ(get_be32(rec, 28), 0x8a0b0c0du);
  EXPECT_EQ(get_be32(rec, 164), 0x00108080u);
  EXPECT_EQ(get_be16(rec, 156), 1);
  EXPECT_EQ(get_be16(rec, 158), 2);
  EXPECT_EQ(get_be16(rec, 160), 3);
  EXPECT_EQ(rec[162], 0xff);
  EXPECT_EQ(rec[163], 0x10);
}

TEST(PgcAssembly, ListsStopAtTheirLimits) {
  TestSession t;
  std::string body = fixed_keys("p_", "0000ff00");
  for (int n = 1; n <= 257; ++n) {
    body += format("p_c_pbit_cell%03d_cat=000000%02x\n", n, n % 256);
    body += format("p_c_pbit_cell%03d_pbtm=%08x\n", n, n);
    for (const char* k : {"fvobu_sa", "filvu_ea", "lvobu_sa", "lvobu_ea"})
      body += format("p_c_pbit_cell%03d_%s=%d\n", n, k, n);
    body += format("p_c_posit_cell%03d_vobid=1\np_c_posit_cell%03d_cellid=%d\n", n, n, n % 256);
  }
  for (int n = 1; n <= 300; ++n) body += format("p_pgmap_prog_entry_cell%02d=%d\n", n, n % 256);
  body += "p_cmdt_pre_ns=300\np_cmdt_post_ns=100\np_cmdt_cmds_ns=5\n";
  for (int n = 1; n <= 300; ++n) body += format("p_pre%d=20040000000000%02x\n", n, n % 256);
  for (int n = 1; n <= 100; ++n) body += format("p_post%d=30080000000000%02x\n", n, n % 256);
  for (int n = 1; n <= 5; ++n) body += format("p_cell%d=0000000000000000\n", n);
  load_section(t, "s", body);
  assemble_pgc(t.ifo(), "s", "p_");
  const PgcAssembly& a = t.session().ifo.pgc_assembly;
  EXPECT_EQ(a.cell_playback.size(), 256u);
  EXPECT_EQ(a.cell_position.size(), 256u);
  EXPECT_EQ(a.program_map_count, 256);
  // The store holds 384 commands: the post-commands beyond it and the cell commands are left
  // out, and the header says so, so it never claims commands the table does not hold.
  EXPECT_EQ(a.command_count, 384);
  EXPECT_EQ(get_be16(a.command_header, 0), 300);
  EXPECT_EQ(get_be16(a.command_header, 2), 84);
  EXPECT_EQ(get_be16(a.command_header, 4), 0);
  EXPECT_EQ(get_be16(a.command_header, 6), 8 * 384 + 7);
  auto got = texts(t.shell.messages);
  // Each list cut at its limit says so; cnt names 127 programs and no cell:
  // both count messages, after the command overflow.
  ASSERT_EQ(got.size(), 6u) << ::testing::PrintToString(got);
  EXPECT_EQ(got[0],
            "In [s] more than 256 cell positions are listed; the record holds 256, the ones beyond "
            "are left out");
  EXPECT_NE(got[1].find("more than 256 cell playback entries"), std::string::npos);
  EXPECT_NE(got[2].find("more than 256 program map entries"), std::string::npos);
  EXPECT_NE(got[3].find("more than 384 commands"), std::string::npos);
  EXPECT_NE(got[4].find("Number of Programs"), std::string::npos);
  EXPECT_NE(got[5].find("Cell count = 0 and C_PBIT = 256"), std::string::npos);
  std::uint16_t size = layout_pgc(t.ifo());
  EXPECT_EQ(size, 236 + 8 + 8 * 384 + 256 + 24 * 256 + 4 * 256);
  std::vector<std::uint8_t> rec(size, 0);
  copy_pgc(t.ifo(), rec);
  EXPECT_EQ(get_be32(rec, get_be16(rec, 232) + 24 * 255 + 8), 256u);  // the 256th cell
  EXPECT_EQ(rec[get_be16(rec, 228) + 8 + 8 * 383 + 7], 84);           // the last post-command kept
}

TEST(PgcAssembly, LeftoverCellsOfAnUncopiedRecordAreReleased) {
  TestSession t;
  std::string body = fixed_keys("p_", "00000001") +
                     "p_c_pbit_cell001_cat=00000000\np_c_pbit_cell001_pbtm=00000000\n"
                     "p_c_pbit_cell001_fvobu_sa=0\n"
                     "p_c_pbit_cell001_filvu_ea=0\np_c_pbit_cell001_lvobu_sa=0\n"
                     "p_c_pbit_cell001_lvobu_ea=0\np_c_posit_cell001_vobid=1\n"
                     "p_c_posit_cell001_cellid=1\n";
  load_section(t, "s", body);
  assemble_pgc(t.ifo(), "s", "p_");
  assemble_pgc(t.ifo(), "s", "p_");
  EXPECT_EQ(t.session().ifo.pgc_assembly.cell_playback.size(), 1u);
  EXPECT_EQ(layout_pgc(t.ifo()), 236 + 24 + 4);
  EXPECT_TRUE(t.shell.messages.empty());
  // Another prefix in the same section finds nothing of this record.
  assemble_pgc(t.ifo(), "s", "q_");
  EXPECT_EQ(layout_pgc(t.ifo()), 236);
}

TEST(PgcCopy, APartThatDoesNotFitEndsTheCopy) {
  const auto rec = make_pgc(busy_pgc());  // 236 + 40 commands + 4 map + 72 playback + 12 position
  struct Case {
    std::size_t capacity;
    std::size_t copied;  // bytes that match the record, the rest stays zero
    bool message;
  };
  const Case cases[] = {{rec.size(), rec.size(), false},
                        {rec.size() + 10, rec.size(), false},
                        {rec.size() - 1, rec.size() - 4, true},
                        {300, 280, true},
                        {100, 0, true},
                        {0, 0, true}};
  for (const auto& c : cases) {
    TestSession t;
    IfoContext& s = t.ifo();
    start_list_file(s, t.dir.file("VTS_01_0.INI"));
    disassemble_pgc(s, rec, 0, "vts_pgc_", "vts_pgcit01");
    assemble_pgc(s, "vts_pgcit01", "vts_pgc_");
    ASSERT_EQ(layout_pgc(s), rec.size());
    std::vector<std::uint8_t> out(c.capacity, 0);
    copy_pgc(s, out);
    std::size_t n = std::min(c.copied, rec.size());
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n), rec.begin()))
        << c.capacity;
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(),
                            [](std::uint8_t b) { return b == 0; }))
        << c.capacity;
    ASSERT_EQ(t.shell.messages.size(), c.message ? 1u : 0u) << c.capacity;
    if (c.message) {
      EXPECT_EQ(t.shell.messages[0].text, "Internal error, data size exceeds buffer size");
      EXPECT_EQ(t.shell.messages[0].caption, "EC101");
    }
    EXPECT_TRUE(s.ifo.pgc_assembly.cell_playback.empty());
    EXPECT_TRUE(s.ifo.pgc_assembly.cell_position.empty());
  }
}

// Records whose counts or offsets point past the buffer they were given.
TEST(PgcGuards, CutRecordsShowWhatLiesInsideAndSayWhereTheyAreCut) {
  const auto busy = make_pgc(busy_pgc());
  auto with = [&](std::size_t off, std::vector<std::uint8_t> bytes) {
    auto r = busy;
    std::copy(bytes.begin(), bytes.end(), r.begin() + static_cast<std::ptrdiff_t>(off));
    return r;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> buffer;
    std::uint32_t offset;
    const char* last_line;  // after the indent
    std::size_t lines_before;
  };
  const Case cases[] = {
      {"fixed part cut", std::vector<std::uint8_t>(busy.begin(), busy.begin() + 100), 0,
       "PGC: The record ends after 100 bytes; sub-picture stream 19 status at byte 100 lies "
       "beyond it",
       4 + 8 + 18},
      {"nothing at all",
       {},
       0,
       "PGC: The record ends after 0 bytes; the program and cell counts at byte 2 lies beyond it",
       0},
      {"record beyond the buffer", busy, 5000,
       "PGC: The record at byte 5000 lies beyond the 364 bytes of data", 0},
      {"command counts", with(236, {0xff, 0xff, 0, 0, 0, 0, 0, 0}), 0,
       "PGC: The record ends after 364 bytes; pre command 16 at byte 364 lies beyond it",
       66 + 2 + 15},
      {"command table offset", with(228, {0xff, 0xf0}), 0,
       "PGC: The record ends after 364 bytes; the command table header at byte 65520 lies "
       "beyond it",
       66 + 1},
      {"program map offset", with(230, {0x01, 0x6a}), 0,
       "PGC: The record ends after 364 bytes; the entry cell of program 3 at byte 364 lies "
       "beyond it",
       66 + 8 + 1 + 2},
      {"cell count", with(3, {0xff}), 0,
       "PGC: The record ends after 364 bytes; the playback entry of cell 4 at byte 352 lies "
       "beyond it",
       66 + 8 + 4 + 1 + 18},
      {"cell position offset", with(234, {0x01, 0x68}), 0,
       "PGC: The record ends after 364 bytes; the position entry of cell 2 at byte 364 lies "
       "beyond it",
       66 + 8 + 4 + 19 + 1 + 1},
  };
  for (const auto& c : cases) {
    TestSession t;
    auto lines = view(t, c.buffer, 3, c.offset);
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines.back(), std::string("   ") + c.last_line) << c.name;
    EXPECT_EQ(lines.size(), c.lines_before + 1) << c.name;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
      EXPECT_EQ(lines[i].find("ends after"), std::string::npos) << c.name << ": " << lines[i];

    // The disassembler writes what lies inside and says once where the record is cut.
    IfoContext& s = t.ifo();
    start_list_file(s, t.dir.file("VTS_01_0.INI"));
    disassemble_pgc(s, c.buffer, c.offset, "vts_pgc_", "vts_pgcit01");
    ASSERT_EQ(t.shell.messages.size(), 1u) << c.name;
    EXPECT_EQ(t.shell.messages[0].caption, "IFO disassembler error!");
    EXPECT_EQ(t.shell.messages[0].text.rfind("In [vts_pgcit01] the program chain record", 0), 0u)
        << t.shell.messages[0].text;
  }
}

TEST(PgcGuards, TheLinesBeforeTheCutAreThoseOfTheWholeRecord) {
  TestSession t;
  const auto busy = make_pgc(busy_pgc());
  auto whole = view(t, busy, 0);
  auto cut = view(t, std::vector<std::uint8_t>(busy.begin(), busy.begin() + 300), 0);
  ASSERT_EQ(cut.size(), 66u + 8 + 4 + 1 + 1);  // the first cell ends at 304
  EXPECT_TRUE(std::equal(cut.begin(), cut.end() - 1, whole.begin()));
}

TEST(PgcGuards, CutRecordDisassemblesTheKeysBeforeTheCut) {
  TestSession t;
  IfoContext& s = t.ifo();
  auto rec = make_pgc(busy_pgc());
  rec[3] = 5;  // five cells, room for three
  start_list_file(s, t.dir.file("VTS_01_0.INI"));
  disassemble_pgc(s, rec, 0, "vts_pgc_", "vts_pgcit01");
  EXPECT_TRUE(lookup_value(s, "vts_pgcit01", "vts_pgc_c_pbit_cell003_lvobu_ea"));
  EXPECT_FALSE(lookup_value(s, "vts_pgcit01", "vts_pgc_c_pbit_cell004_cat"));
  EXPECT_FALSE(lookup_value(s, "vts_pgcit01", "vts_pgc_c_posit_sa"));
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].text,
            "In [vts_pgcit01] the program chain record ends after 364 bytes; the playback entry "
            "of cell 4 at byte 352 lies beyond it");
}

}  // namespace
}  // namespace quillon
