// The title set's program chain table and the two menu PGCI unit tables with
// their language units: contents lines, Details, list-file keys and their
// order, the assembly with its messages, sizes and layout, tables longer than
// 16 bits or 4096 bytes, and tables cut by their end address or the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ifo_commands.h"
#include "chain_tables_fixture.h"
#include "ifo/ifo_fixture.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "pgc_fixture.h"
#include "platform/format.h"
#include "platform/profile_file.h"

namespace quillon::test {
namespace {

using Lines = std::vector<std::string>;

// A chain record of exactly the size asked (at least 244 bytes, a multiple of 8
// after the fixed part): commands fill it.
std::vector<std::uint8_t> chain_of_size(std::size_t size) {
  PgcSpec p;
  p.pre.assign((size - 244) / 8, Command{0x30, 0x02, 0, 0, 0, 1, 0, 0});
  auto rec = make_pgc(p);
  EXPECT_EQ(rec.size(), size);
  return rec;
}

struct ChainTables : ::testing::Test {
  TestSession t;
  std::string shown;  // the IFO last opened

  // Writes the IFO, opens it and returns its contents page.
  Lines open(const std::vector<std::uint8_t>& ifo, const std::string& name) {
    shown = t.dir.file(name);
    write_bytes(shown, ifo);
    open_path(t.session(), shown, false);
    return t.lines();
  }
  Lines details(const std::string& prefix) {
    EXPECT_TRUE(show_ifo_table_details(t.session(), prefix)) << prefix;
    return t.lines();
  }
  // Disassembles the IFO last opened, from its contents page.
  ProfileFile disassemble(const std::string& list) {
    open_path(t.session(), shown, false);
    disassemble_to_list_file(t.session(), list);
    ProfileFile p;
    EXPECT_TRUE(p.load(list));
    return p;
  }
  std::vector<std::uint8_t> assemble_to(const std::string& list, const std::string& object) {
    t.shell.messages.clear();
    t.listing().clear();
    // Forced: what the readers write after their messages is the matter here.
    EXPECT_EQ(assemble(t, list, object, AssemblyDoubt::force), AssemblyResult::written);
    return read_file_bytes(object);
  }
  std::vector<std::uint8_t> assemble_text(const std::string& text, const std::string& name) {
    std::string list = t.dir.file(name + ".INI");
    write_text(list, text);
    return assemble_to(list, t.dir.file(name + ".IFO"));
  }
};

const Command kJump{0x30, 0x02, 0, 0, 0, 1, 0, 0};  // JumpTT 1

Bytes table_at(const std::vector<std::uint8_t>& ifo, std::uint16_t sa_offset) {
  std::size_t at = std::size_t{be32_at(ifo, sa_offset)} * 2048;
  return at && at <= ifo.size() ? Bytes(ifo).subspan(at) : Bytes{};
}

// A title set list file without its program chain table.
std::string vts_text_without_pgcit() {
  std::string text = vts_list_text();
  return text.substr(0, text.find("[vts_pgcit]"));
}

// ---- VTS_PGCIT ---------------------------------------------------------------

TEST_F(ChainTables, TitleTableShowsEachPointerThenItsChainFiveBlanksIn) {
  auto busy = make_pgc(busy_pgc());
  auto plain = make_pgc(PgcSpec{});
  auto table = make_pgcit({{0x81000000, busy}, {0x02000000, plain}});
  Lines page = open(make_ifo("DVDVIDEO-VTS", {{vtsi::kPgcitSa, table}}), "VTS_01_0.IFO");
  ASSERT_EQ(page.size(), 12u);
  EXPECT_EQ(page[4], "VTS_PGCITI IFO File: Video title set Program Chain Information Table");

  Lines l = details("VTS_PGCITI");
  Lines head(l.begin(), l.begin() + 6);
  EXPECT_EQ(head, (Lines{"Number of VTS_PGCI_SRP: 2",
                         format("End byte address of VTS_PGCI table: %zu", table.size() - 1),
                         "  VTS_PGC Category 1: 81000000", "  VTS_PGCI memory offset address 1: 24",
                         "    Program Chain Information Table (PGCI) 1",
                         "     PGC: Number of Programs: 3"}));
  auto second = std::find(l.begin(), l.end(), "  VTS_PGC Category 2: 02000000");
  ASSERT_NE(second, l.end());
  EXPECT_EQ(second[1], format("  VTS_PGCI memory offset address 2: %zu", 24 + busy.size()));
  EXPECT_EQ(second[3], "     PGC: Number of Programs: 0");
  // Every line of a chain's view carries the five blanks.
  for (auto it = l.begin() + 5; it != second; ++it) EXPECT_EQ(it->rfind("     ", 0), 0u) << *it;
}

TEST_F(ChainTables, TitleChainsOf300And500BytesLayOutAs824Bytes) {
  auto table = make_pgcit({{0x81000000, chain_of_size(300)}, {0x82000000, chain_of_size(500)}});
  ASSERT_EQ(table.size(), 824u);
  open(make_ifo("DVDVIDEO-VTS", {{vtsi::kPgcitSa, table}}), "in.IFO");
  std::string list = t.dir.file("VTS_01_0.INI");
  ProfileFile p = disassemble(list);
  EXPECT_EQ(p.keys("vts_pgcit"), (Lines{"vts_pgci_srp_ns", "vts_pgcit_ea", "vts_pgc_cat01",
                                        "vts_pgci_sa01", "vts_pgc_cat02", "vts_pgci_sa02"}));
  EXPECT_EQ(p.get("vts_pgcit", "vts_pgcit_ea", ""), "823");
  EXPECT_EQ(p.get("vts_pgcit", "vts_pgc_cat02", ""), "82000000");
  EXPECT_EQ(p.get("vts_pgcit", "vts_pgci_sa02", ""), "324");
  EXPECT_EQ(p.get("vts_pgcit02", "vts_pgc_cmdt_pre_ns", ""), "32");

  auto ifo = assemble_to(list, t.dir.file("VTS_01_0.IFO"));
  EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
  EXPECT_EQ(be32_at(ifo, vtsi::kPgcitSa), 1u);
  Bytes out = table_at(ifo, vtsi::kPgcitSa);
  ASSERT_EQ(out.size(), 2048u);  // one sector, the last of the file
  EXPECT_TRUE(std::equal(table.begin(), table.end(), out.begin()));
  EXPECT_TRUE(std::all_of(out.begin() + 824, out.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(ChainTables, TitleTableReaderMessagesAndWhatIsWritten) {
  struct Case {
    std::string pgcit;  // the list file's table, appended to a title set without one
    Lines messages;
    std::vector<std::uint8_t> head;  // the first bytes of the table written
  };
  const std::string cat = "vts_pgc_cat01=";
  const Case cases[] = {
      // No count: one message, and the table is written empty (8 bytes).
      {"",
       {"Statement missing in vts_pgciti: vts_pgci_srp_ns in [vts_pgcit]"},
       {0, 0, 0, 0, 0, 0, 0, 7}},
      // No category: it stays 0 and the chain is still there; its section is missing whole.
      {"[vts_pgcit]\nvts_pgci_srp_ns=1\n",
       {"Statement missing in vts_pgciti: vts_pgc_cat01 in [vts_pgcit]",
        "Statement missing in vts_pgcit: In [vts_pgcit] the section [vts_pgcit01] is missing; "
        "chain 1 is left empty"},
       {0, 1, 0, 0, 0, 0, 0, 251, 0, 0, 0, 0, 0, 0, 0, 16}},
      // With or without a leading x, the same category.
      {"[vts_pgcit]\nvts_pgci_srp_ns=1\n" + cat +
           "x8100000a\n[vts_pgcit01]\nvts_pgc_cnt=00000000\n",
       {},
       {0, 1, 0, 0, 0, 0, 0, 251, 0x81, 0, 0, 0x0a, 0, 0, 0, 16}},
      {"[vts_pgcit]\nvts_pgci_srp_ns=1\n" + cat + "8100000a\n[vts_pgcit01]\nvts_pgc_cnt=00000000\n",
       {},
       {0, 1, 0, 0, 0, 0, 0, 251, 0x81, 0, 0, 0x0a, 0, 0, 0, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pgcit);
    auto ifo = assemble_text(vts_text_without_pgcit() + c.pgcit, "VTS_01_0");
    Lines got = captions(t.shell);
    // The chain's own keys are reported by the chain reader (a few, then their
    // count); only the table's count here.
    got.erase(std::remove_if(got.begin(), got.end(),
                             [](const std::string& m) {
                               return m.rfind("Statement missing in vts_pgcit: vts_pgc_", 0) == 0 ||
                                      m.rfind("Statement missing in vts_pgcit: ... and ", 0) == 0;
                             }),
              got.end());
    EXPECT_EQ(got, c.messages);
    Bytes table = table_at(ifo, vtsi::kPgcitSa);
    ASSERT_GE(table.size(), c.head.size());
    EXPECT_EQ(std::vector<std::uint8_t>(table.begin(), table.begin() + c.head.size()), c.head);
  }
}

TEST_F(ChainTables, TitleTableBeyond16BitsIsReadShownAndWrittenWhole) {
  // 150 chains of 500 bytes: the end address needs 17 bits.
  std::vector<ChainSpec> chains;
  for (std::uint32_t n = 1; n <= 150; ++n) chains.push_back({0x81000000 | n, chain_of_size(500)});
  auto table = make_pgcit(chains);
  ASSERT_GT(table.size(), 65536u);
  open(make_ifo("DVDVIDEO-VTS", {{vtsi::kPgcitSa, table}}), "in.IFO");
  Lines l = details("VTS_PGCITI");
  auto last = std::find(l.begin(), l.end(), "  VTS_PGC Category 150: 81000096");
  ASSERT_NE(last, l.end());
  EXPECT_NE(std::find(last, l.end(), "     PGC: Memory offset of PGC Command Table: 236"), l.end());

  std::string list = t.dir.file("VTS_01_0.INI");
  ProfileFile p = disassemble(list);
  EXPECT_EQ(p.get("vts_pgcit150", "vts_pgc_pre32", ""), "3002000000010000");
  auto ifo = assemble_to(list, t.dir.file("VTS_01_0.IFO"));
  Bytes out = table_at(ifo, vtsi::kPgcitSa);
  ASSERT_GE(out.size(), table.size());
  EXPECT_TRUE(std::equal(table.begin(), table.end(), out.begin()));
}

TEST_F(ChainTables, TitleTableCutByItsEndAddressOrTheFileSaysWhere) {
  auto table = make_pgcit({{0x81000000, make_pgc(PgcSpec{})}, {0x81000000, make_pgc(PgcSpec{})}});
  // Three chains named, but the end address leaves room for one pointer only.
  table[1] = 3;
  put_be32(table, 4, 15);
  open(make_ifo("DVDVIDEO-VTS", {{vtsi::kPgcitSa, table}}), "in.IFO");
  Lines l = details("VTS_PGCITI");
  EXPECT_EQ(l[0], "Number of VTS_PGCI_SRP: 3");
  EXPECT_EQ(l[2], "  VTS_PGC Category 1: 81000000");
  EXPECT_EQ(l[5], "     PGC: The record at byte 24 lies beyond the 16 bytes of data");
  EXPECT_EQ(
      l.back(),
      "VTS_PGCITI: The table ends after 16 bytes; search pointer 2 at byte 16 lies beyond it");

  disassemble(t.dir.file("VTS_01_0.INI"));
  Lines m = captions(t.shell);
  EXPECT_NE(std::find(m.begin(), m.end(),
                      "IFO disassembler error!: VTS_PGCITI: The table ends after 16 bytes; "
                      "search pointer 2 at byte 16 lies beyond it"),
            m.end())
      << ::testing::PrintToString(m);

  // A file that ends inside the table header.
  auto ifo = make_ifo("DVDVIDEO-VTS", {{vtsi::kPgcitSa, table}});
  ifo.resize(2048 + 5);
  open(ifo, "short.IFO");
  EXPECT_EQ(details("VTS_PGCITI"),
            (Lines{"VTS_PGCITI: The file ends after 2053 bytes, 5 bytes into the table; the "
                   "table header at byte 0 lies beyond it"}));
}

// ---- VMGM_PGCI_UT and VTSM_PGCI_UT -----------------------------------------------

struct MenuSide {
  const char* id;
  std::uint16_t sa_offset;
  const char* list;  // the list file's name
  const char* upper;
  const char* lower;
  const char* menus;
  Lines page_lines;  // the unit table's and the language units' contents lines
  std::size_t page_at;
};

const MenuSide kSides[] = {
    {"DVDVIDEO-VMG",
     vmgi::kMenuPgciUtSa,
     "VIDEO_TS",
     "VMGM",
     "vmgm",
     "Video Manager Menu",
     {"VMGM_PGCI_UT File: Video Manager Menu PGCI Unit Table",
      "VMGM_LUI IFO File: Video Manager Menu Language Unit Table"},
     3},
    {"DVDVIDEO-VTS",
     vtsi::kMenuPgciUtSa,
     "VTS_01_0",
     "VTSM",
     "vtsm",
     "Video Title Set Menu",
     {"VTSM_PGCI_UT File: Video Title Set Menu PGCI Unit Table",
      "VTSM_LUI IFO File: Video Title Set Menu Language Unit Table"},
     5},
};

std::string list_text_of(const MenuSide& side, const std::string& extra) {
  return std::string(side.upper) == "VMGM" ? vmg_list_text() + extra : vts_list_text() + extra;
}

TEST_F(ChainTables, MenuTablesOfBothSidesShowTheirUnitsAndChains) {
  for (const MenuSide& side : kSides) {
    SCOPED_TRACE(side.upper);
    LanguageUnitSpec en, de, undefined;
    en.chains = {{0x83000000, make_pgc(busy_pgc())}, {0x87000000, make_pgc(PgcSpec{})}};
    de.code[0] = 'd';
    de.code[1] = 'e';
    de.existence = 0x00;
    de.chains = {{0x82000000, make_pgc(PgcSpec{})}};
    undefined.defined = false;
    auto ut = make_pgci_ut({en, undefined, de});
    Lines page = open(make_ifo(side.id, {{side.sa_offset, ut}}), std::string(side.list) + "x.IFO");
    ASSERT_GT(page.size(), side.page_at + 1);
    EXPECT_EQ(Lines(page.begin() + static_cast<std::ptrdiff_t>(side.page_at),
                    page.begin() + static_cast<std::ptrdiff_t>(side.page_at + 2)),
              side.page_lines);

    std::size_t de_start = 8 + 24 + make_language_unit(en).size();
    const std::string m = side.menus, u = side.upper;
    EXPECT_EQ(
        details(std::string(side.upper) + "_PGCI_UT"),
        (Lines{"Number of " + u + "_PGCI_LUs: 3",
               format("End byte address of %s_PGCI_LUs table: %zu", side.upper, ut.size() - 1),
               "  " + m + " Language Code 1: en", "  " + m + " Existence 1: 80",
               "  " + m + " Language Start Address 1: 32", "  " + m + " Language Code 2: en",
               "  " + m + " Existence 2: 80", "  " + m + " Language Start Address 2: 0",
               "  " + m + " Language Code 3: de", "  " + m + " Existence 3: 0",
               format("  %s Language Start Address 3: %zu", side.menus, de_start)}));

    Lines l = details(std::string(side.upper) + "_LUI");
    Lines want;
    if (u == "VMGM") want.push_back("There are 3 LU PGCs");
    want.push_back("LU 1 Number of " + u + "_PGCI_SRP: 2");
    want.push_back(format("LU 1 End byte address of %s_LU_EA table: %zu", side.upper,
                          make_language_unit(en).size() - 1));
    want.push_back("  " + u + "_PGC Category 1: 83000000");
    want.push_back("  " + u + "_PGCI byte address 1: 24");
    want.push_back("    PGC: Number of Programs: 3");
    ASSERT_GT(l.size(), want.size());
    EXPECT_EQ(Lines(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(want.size())), want);
    auto second = std::find(l.begin(), l.end(), "  " + u + "_PGC Category 2: 87000000");
    ASSERT_NE(second, l.end());
    EXPECT_EQ(second[1], format("  %s_PGCI byte address 2: %zu", side.upper,
                                24 + make_pgc(busy_pgc()).size()));
    EXPECT_NE(std::find(l.begin(), l.end(), "Language Unit 2 is not define."), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "LU 3 Number of " + u + "_PGCI_SRP: 1"), l.end());
  }
}

TEST_F(ChainTables, MenuTablesWriteTheirKeysInOrderAndLeaveUndefinedUnitsOut) {
  for (const MenuSide& side : kSides) {
    SCOPED_TRACE(side.upper);
    const std::string lo = side.lower;
    LanguageUnitSpec en, undefined;
    en.chains = {{0x83000000, make_pgc(busy_pgc())}, {0x87000000, make_pgc(PgcSpec{})}};
    undefined.defined = false;
    open(make_ifo(side.id, {{side.sa_offset, make_pgci_ut({en, undefined})}}), "in.IFO");
    ProfileFile p = disassemble(t.dir.file(std::string(side.list) + ".INI"));
    EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
    EXPECT_EQ(p.keys(lo + "_pgci_ut"),
              (Lines{lo + "_lu_ns", lo + "_pgci_lu_ea", lo + "_lu_srp01_lcd", lo + "_lu_srp01_exst",
                     lo + "_lu_srp01_lu_sa", lo + "_lu_srp02_lcd", lo + "_lu_srp02_exst",
                     lo + "_lu_srp02_lu_sa"}));
    EXPECT_EQ(p.get(lo + "_pgci_ut", lo + "_lu_srp01_lcd", ""), "en");
    EXPECT_EQ(p.get(lo + "_pgci_ut", lo + "_lu_srp01_exst", ""), "80");
    EXPECT_EQ(p.get(lo + "_pgci_ut", lo + "_lu_srp02_lu_sa", ""), "0");
    EXPECT_EQ(p.keys(lo + "_lu"), (Lines{lo + "_lui01_pgci_srp_ns", lo + "_lui01_lu_ea"}));
    EXPECT_EQ(p.get(lo + "_lu01_01", lo + "_lui_pgc_cat", ""), "83000000");
    EXPECT_EQ(p.get(lo + "_lu01_02", lo + "_lui_pgc_pgci_sa", ""),
              std::to_string(24 + make_pgc(busy_pgc()).size()));
    EXPECT_EQ(p.get(lo + "_lu01_01", lo + "_pgc_cnt", ""), "00000303");
    Lines sections = p.section_names();
    EXPECT_EQ(std::count_if(sections.begin(), sections.end(),
                            [&](const std::string& s) { return s.rfind(lo + "_lu02", 0) == 0; }),
              0);
  }
}

TEST_F(ChainTables, MenuChainsOf300And396BytesLayOutBehindTheirPointers) {
  for (const MenuSide& side : kSides) {
    SCOPED_TRACE(side.upper);
    LanguageUnitSpec lu;
    lu.chains = {{0x83000000, chain_of_size(300)}, {0x87000000, chain_of_size(396)}};
    auto ut = make_pgci_ut({lu});
    ASSERT_EQ(ut.size(), 8u + 8 + 8 + 16 + 696);
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> tables = {
        {side.sa_offset, ut}};
    // A title set's list file without a program chain table would say so.
    if (side.sa_offset == vtsi::kMenuPgciUtSa) tables.push_back({vtsi::kPgcitSa, make_pgcit({})});
    open(make_ifo(side.id, tables), "in.IFO");
    std::string list = t.dir.file(std::string(side.list) + ".INI");
    disassemble(list);
    auto ifo = assemble_to(list, t.dir.file(std::string(side.list) + ".IFO"));
    EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
    Bytes out = table_at(ifo, side.sa_offset);
    ASSERT_GE(out.size(), 2048u);
    ByteReader r(out);
    EXPECT_EQ(r.u16_at(0), 1);
    EXPECT_EQ(r.u32_at(4), ut.size() - 1);
    EXPECT_EQ(r.u32_at(12), 16u);                 // the unit's start
    EXPECT_EQ(r.u32_at(16 + 4), ut.size() - 17);  // the unit's end address
    EXPECT_EQ(r.u32_at(16 + 8 + 4), 24u);         // the chains' offsets within the unit
    EXPECT_EQ(r.u32_at(16 + 16 + 4), 324u);
    EXPECT_TRUE(std::equal(ut.begin(), ut.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(ut.size()),
                            out.begin() + 2048, [](std::uint8_t b) { return b == 0; }));
  }
}

// Two language search pointers that name one language unit (libdvdread reads both): the unit
// is shown and disassembled once, the second pointer says whose it is, and the list file
// assembles back into the same table.
TEST_F(ChainTables, MenuUnitsNamedByTwoPointersAreSharedAndRoundTrip) {
  for (const MenuSide& side : kSides) {
    SCOPED_TRACE(side.upper);
    LanguageUnitSpec lu;
    lu.chains = {{0x83000000, chain_of_size(300)}};
    auto one = make_pgci_ut({lu});
    // A second pointer, a copy of the first: the unit moves eight bytes on.
    std::vector<std::uint8_t> ut(one.begin(), one.begin() + 16);
    ut.insert(ut.end(), one.begin() + 8, one.end());
    put_be16(ut, 0, 2);
    put_be32(ut, 4, static_cast<std::uint32_t>(ut.size() - 1));
    put_be32(ut, 12, 24);
    put_be32(ut, 20, 24);
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> tables = {
        {side.sa_offset, ut}};
    if (side.sa_offset == vtsi::kMenuPgciUtSa) tables.push_back({vtsi::kPgcitSa, make_pgcit({})});
    open(make_ifo(side.id, tables), "in.IFO");
    Lines l = details(side.page_lines[1].substr(0, side.page_lines[1].find(' ')));
    EXPECT_EQ(l.back(), "Language Unit 2 is that of language unit 1");
    EXPECT_FALSE(t.session().ifo.table_cut);

    std::string list = t.dir.file(std::string(side.list) + ".INI");
    ProfileFile p = disassemble(list);
    EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
    EXPECT_FALSE(
        p.has(std::string(side.lower) + "_lu", std::string(side.lower) + "_lui02_pgci_srp_ns"));
    auto ifo = assemble_to(list, t.dir.file(std::string(side.list) + ".IFO"));
    EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
    Bytes out = table_at(ifo, side.sa_offset);
    ASSERT_GE(out.size(), ut.size());
    EXPECT_TRUE(std::equal(ut.begin(), ut.end(), out.begin()));
  }
}

// Language codes in the list file and the Details view: a code that is not two
// printable characters (0xffff, "unspecified", is common on real discs) is
// written as hex, so both stay plain ASCII and agree, and every code comes back
// from the list file as its bytes.
TEST_F(ChainTables, MenuLanguageCodesOfAnyBytesRoundTripAsPlainText) {
  struct Case {
    char code[2];
    const char* value;
  };
  const Case cases[] = {
      {{'e', 'n'}, "en"},    {{'\xff', '\xff'}, "xffff"}, {{0, 0}, ""},
      {{'f', 0}, "f"},       {{0, 'e'}, "x0065"},         {{'$', 'a'}, "x2461"},
      {{' ', 'e'}, "x2065"}, {{'e', '\xe9'}, "x65e9"},    {{'x', 'f'}, "xf"},
  };
  for (const MenuSide& side : kSides) {
    SCOPED_TRACE(side.upper);
    const std::string lo = side.lower;
    std::vector<LanguageUnitSpec> units;
    for (const Case& k : cases) {
      LanguageUnitSpec lu;
      lu.code[0] = k.code[0];
      lu.code[1] = k.code[1];
      lu.chains = {{0x83000000, chain_of_size(252)}};
      units.push_back(lu);
    }
    auto ut = make_pgci_ut(units);
    std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> tables = {
        {side.sa_offset, ut}};
    if (side.sa_offset == vtsi::kMenuPgciUtSa) tables.push_back({vtsi::kPgcitSa, make_pgcit({})});
    open(make_ifo(side.id, tables), "in.IFO");
    const Lines view = details(std::string(side.upper) + "_PGCI_UT");
    std::string list = t.dir.file(std::string(side.list) + ".INI");
    ProfileFile p = disassemble(list);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(p.get(lo + "_pgci_ut", format("%s_lu_srp%02zu_lcd", lo.c_str(), i + 1), "$"),
                cases[i].value)
          << i;
      const std::string line =
          format("  %s Language Code %zu: %s", side.menus, i + 1, cases[i].value);
      EXPECT_NE(std::find(view.begin(), view.end(), line), view.end()) << line;
    }
    for (const std::string& line : view)
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char ch) {
        return ch >= 0x20 && ch < 0x7f;
      })) << line;
    const std::string text = read_text(list);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                            [](char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7f); }));
    auto ifo = assemble_to(list, t.dir.file(std::string(side.list) + ".IFO"));
    EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
    Bytes out = table_at(ifo, side.sa_offset);
    ASSERT_GE(out.size(), ut.size());
    EXPECT_TRUE(std::equal(ut.begin(), ut.end(), out.begin()));
  }
}

TEST_F(ChainTables, MenuTableReaderValuesAndStops) {
  struct Case {
    std::string text;  // the unit table's sections
    Lines messages;
    std::vector<std::uint8_t> head;  // the table's first bytes; empty: no table
  };
  // One unit, one chain: 8 + 8 + 8 + 8 + 236 bytes.
  auto unit = [](const std::string& lcd, const std::string& exst) {
    return "[@_pgci_ut]\n@_lu_ns=1\n@_lu_srp01_lcd=" + lcd + "\n@_lu_srp01_exst=" + exst +
           "\n[@_lu]\n@_lui01_pgci_srp_ns=1\n[@_lu01_01]\n@_lui_pgc_cat=x83000000\n"
           "@_pgc_cnt=00000000\n";
  };
  const Case cases[] = {
      {"", {}, {}},  // no count: no table and no word about it
      {unit("en", "80"), {}, {0, 1, 0, 0, 0, 0, 1, 11, 'e', 'n', 0, 0x80, 0, 0, 0, 16}},
      // The x is read as a digit here: "x8" gives 0x18. One character is the code with a 0.
      {unit("e", "x8"), {}, {0, 1, 0, 0, 0, 0, 1, 11, 'e', 0, 0, 0x18}},
      {"[@_pgci_ut]\n@_lu_ns=1\n@_lu_srp01_exst=80\n",
       {"Illegal source format!: #_PGCI_UT is missing AN @_lu_srpnn_lcd statuement (in "
        "[@_pgci_ut]: @_lu_srp01_lcd)"},
       {}},
      {"[@_pgci_ut]\n@_lu_ns=1\n@_lu_srp01_lcd=en\n",
       {"Illegal source format!: #_PGCI_UT is missing an @_lu_srpnn_exst statuement (in "
        "[@_pgci_ut]: @_lu_srp01_exst)"},
       {}},
      // A unit without its chain count: the table keeps the unit, without chains.
      {"[@_pgci_ut]\n@_lu_ns=1\n@_lu_srp01_lcd=en\n@_lu_srp01_exst=80\n",
       {"Illegal source format!: #_LU: is missing the @_lui01_pgci_srp_ns statement (in [@_lu])"},
       {0, 1, 0, 0, 0, 0, 0, 23, 'e', 'n', 0, 0x80, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 7}},
      {"[@_pgci_ut]\n@_lu_ns=1\n@_lu_srp01_lcd=en\n@_lu_srp01_exst=80\n[@_lu]\n"
       "@_lui01_pgci_srp_ns=1\n",
       {"Illegal source format!: #_LU: is missing the @_lui_pgc_cat statement (in [@_lu01_01], "
        "menu chain 1 of language unit 1)"},
       {0, 1, 0, 0, 0, 0, 0, 23}},
      // A count beyond its 16-bit field is cut to it, and the second unit then stops the table.
      {"[@_pgci_ut]\n@_lu_ns=70000\n@_lu_srp01_lcd=en\n@_lu_srp01_exst=80\n",
       {"Illegal source format!: In [@_pgci_ut] @_lu_ns=70000 does not fit its 16-bit field; "
        "65535 are read",
        "Illegal source format!: #_PGCI_UT is missing AN @_lu_srpnn_lcd statuement (in "
        "[@_pgci_ut]: @_lu_srp02_lcd)"},
       {0, 1, 0, 0, 0, 0, 0, 23}},
  };
  for (const MenuSide& side : kSides) {
    auto names = [&](std::string s) {
      for (auto at = s.find('@'); at != std::string::npos; at = s.find('@', at))
        s.replace(at, 1, side.lower);
      for (auto at = s.find('#'); at != std::string::npos; at = s.find('#', at))
        s.replace(at, 1, side.upper);
      return s;
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(names(c.text));
      auto ifo = assemble_text(list_text_of(side, names(c.text)), side.list);
      Lines want;
      for (const std::string& m : c.messages) want.push_back(names(m));
      Lines got = captions(t.shell);
      got.erase(std::remove_if(got.begin(), got.end(),
                               [](const std::string& m) {
                                 return m.rfind("Statement missing in vts_pgcit:", 0) == 0;
                               }),
                got.end());
      EXPECT_EQ(got, want);
      Bytes table = table_at(ifo, side.sa_offset);
      if (c.head.empty()) {
        EXPECT_EQ(be32_at(ifo, side.sa_offset), 0u);
        auto line = std::find(t.lines().begin(), t.lines().end(),
                              format("Left out of %s.IFO: %s_PGCI_UT (absent in the list file)",
                                     side.list, side.upper));
        EXPECT_NE(line, t.lines().end()) << ::testing::PrintToString(t.lines());
        continue;
      }
      ASSERT_GE(table.size(), c.head.size());
      EXPECT_EQ(std::vector<std::uint8_t>(table.begin(), table.begin() + c.head.size()), c.head);
    }
  }
}

TEST_F(ChainTables, LanguageUnitsLongerThan4096BytesAreReadWhole) {
  LanguageUnitSpec lu;
  for (std::uint32_t n = 1; n <= 20; ++n) lu.chains.push_back({0x80000000 | n, chain_of_size(500)});
  auto ut = make_pgci_ut({lu});
  ASSERT_GT(ut.size(), 10000u);
  open(make_ifo("DVDVIDEO-VMG", {{vmgi::kMenuPgciUtSa, ut}}), "in.IFO");
  Lines l = details("VMGM_LUI");
  auto last = std::find(l.begin(), l.end(), "  VMGM_PGC Category 20: 80000014");
  ASSERT_NE(last, l.end());
  EXPECT_EQ(last[1], format("  VMGM_PGCI byte address 20: %d", 8 + 20 * 8 + 19 * 500));
  EXPECT_EQ(std::count(l.begin(), l.end(), "    PGC: Number of Programs: 0"), 20);

  std::string list = t.dir.file("VIDEO_TS.INI");
  ProfileFile p = disassemble(list);
  EXPECT_EQ(p.get("vmgm_lu01_20", "vmgm_pgc_cmdt_pre_ns", ""), "32");
  auto ifo = assemble_to(list, t.dir.file("VIDEO_TS.IFO"));
  Bytes out = table_at(ifo, vmgi::kMenuPgciUtSa);
  ASSERT_GE(out.size(), ut.size());
  EXPECT_TRUE(std::equal(ut.begin(), ut.end(), out.begin()));
}

TEST_F(ChainTables, MenuTablesCutOrWithoutDefinedUnitsSayWhere) {
  LanguageUnitSpec undefined;
  undefined.defined = false;
  Lines page =
      open(make_ifo("DVDVIDEO-VMG", {{vmgi::kMenuPgciUtSa, make_pgci_ut({undefined})}}), "in.IFO");
  EXPECT_EQ(page[3], "VMGM_PGCI_UT File: Video Manager Menu PGCI Unit Table");
  EXPECT_EQ(page[4], "** VMGM_LU File: There is no Video Manager Menu Language Unit Table");

  // Two units named, room for one pointer; the unit it names starts beyond the table.
  LanguageUnitSpec lu;
  lu.chains = {{0x83000000, make_pgc(PgcSpec{})}};
  auto ut = make_pgci_ut({lu, lu});
  put_be32(ut, 4, 15);
  put_be32(ut, 12, 40);
  open(make_ifo("DVDVIDEO-VTS", {{vtsi::kMenuPgciUtSa, ut}}), "in.IFO");
  Lines l = details("VTSM_PGCI_UT");
  EXPECT_EQ(
      l.back(),
      "VTSM_PGCI_UT: The table ends after 16 bytes; language unit search pointer 2 at byte 16 "
      "lies beyond it");
  EXPECT_EQ(details("VTSM_LUI"),
            (Lines{"VTSM_LUI: The table ends after 16 bytes; language unit 1 at byte 40 lies "
                   "beyond it",
                   "VTSM_LUI: The table ends after 16 bytes; language unit search pointer 2 at "
                   "byte 16 lies beyond it"}));
  disassemble(t.dir.file("VTS_01_0.INI"));
  EXPECT_EQ(captions(t.shell),
            (Lines{"IFO disassembler error!: VTSM_PGCI_UT: The table ends after 16 bytes; "
                   "language unit search pointer 2 at byte 16 lies beyond it",
                   "IFO disassembler error!: VTSM_LUI: The table ends after 16 bytes; language "
                   "unit 1 at byte 40 lies beyond it"}));
}

// Units that share their chains (a hostile table) are followed only as far as the
// table could hold that many chains: a small table would otherwise cost the
// square of its size.
TEST_F(ChainTables, ManyPointersToOneLanguageUnitShowItOnce) {
  LanguageUnitSpec lu;
  lu.chains = {{0x83000000, make_pgc(PgcSpec{})}};
  auto one = make_pgci_ut({lu});
  // Forty search pointers, all to the one unit behind them.
  constexpr std::uint16_t kUnits = 40;
  std::vector<std::uint8_t> ut(8 + 8 * kUnits);
  put_be16(ut, 0, kUnits);
  std::uint32_t unit_at = static_cast<std::uint32_t>(ut.size());
  ut.insert(ut.end(), one.begin() + static_cast<std::ptrdiff_t>(be32_at(one, 12)), one.end());
  put_be32(ut, 4, static_cast<std::uint32_t>(ut.size() - 1));
  for (std::size_t i = 0; i < kUnits; ++i) {
    std::copy(one.begin() + 8, one.begin() + 12,
              ut.begin() + static_cast<std::ptrdiff_t>(8 + 8 * i));
    put_be32(ut, 8 + 8 * i + 4, unit_at);
  }
  // The unit is shown once; every other pointer says whose it is.
  open(make_ifo("DVDVIDEO-VTS", {{vtsi::kMenuPgciUtSa, ut}}), "in.IFO");
  Lines l = details("VTSM_LUI");
  EXPECT_EQ(std::count_if(l.begin(), l.end(),
                          [](const std::string& s) { return s.rfind("LU ", 0) == 0; }),
            2);
  EXPECT_EQ(l.back(), format("Language Unit %u is that of language unit 1", unsigned{kUnits}));
  EXPECT_FALSE(t.session().ifo.table_cut);
  ProfileFile p = disassemble(t.dir.file("VTS_01_0.INI"));
  EXPECT_TRUE(p.has("vtsm_lu", "vtsm_lui01_pgci_srp_ns"));
  EXPECT_FALSE(p.has("vtsm_lu", "vtsm_lui02_pgci_srp_ns"));
  EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
}

// Search pointers that name one chain: the chain is shown and disassembled once, the other
// pointers say whose it is, and the list file assembles back into the same table.
TEST_F(ChainTables, TitleTablePointersNamingOneChainShareIt) {
  PgcSpec one;
  one.pre = {kJump};
  auto table = make_pgcit({{0x81000000, make_pgc(one)}});
  // Sixty pointers, all to the one chain; the chain moves behind them.
  constexpr std::uint16_t kPointers = 60;
  std::uint32_t old_at = be32_at(table, 12);
  std::vector<std::uint8_t> t60(8 + 8 * kPointers);
  put_be16(t60, 0, kPointers);
  t60.insert(t60.end(), table.begin() + old_at, table.end());
  put_be32(t60, 4, static_cast<std::uint32_t>(t60.size() - 1));
  for (std::size_t i = 0; i < kPointers; ++i) {
    put_be32(t60, 8 + 8 * i, 0x81000000);
    put_be32(t60, 8 + 8 * i + 4, static_cast<std::uint32_t>(8 + 8 * kPointers));
  }
  open(make_ifo("DVDVIDEO-VTS", {{vtsi::kPgcitSa, t60}}), "VTS_01_0.IFO");
  Lines l = details("VTS_PGCITI");
  EXPECT_EQ(std::count(l.begin(), l.end(), "    Program Chain Information Table (PGCI) 1"), 1);
  EXPECT_EQ(l.back(), "    Program Chain Information Table (PGCI) 60 is that of search pointer 1");
  EXPECT_FALSE(t.session().ifo.table_cut);

  std::string list = t.dir.file("VTS_01_0.INI");
  ProfileFile p = disassemble(list);
  EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
  EXPECT_TRUE(p.has("vts_pgcit01", "vts_pgc_cmdt_pre_ns"));
  EXPECT_EQ(p.key_count("vts_pgcit02"), 0u);
  EXPECT_EQ(p.get("vts_pgcit", "vts_pgci_sa60", ""), std::to_string(8 + 8 * kPointers));

  auto ifo = assemble_to(list, t.dir.file("VTS_01_0.IFO"));
  EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
  Bytes out = table_at(ifo, vtsi::kPgcitSa);
  ASSERT_GE(out.size(), t60.size());
  EXPECT_TRUE(std::equal(t60.begin(), t60.end(), out.begin()));
}

// Chains whose records lie over each other (pointers one byte apart into one long command
// table) are walked only as far as the table's bytes go, not once per pointer.
TEST_F(ChainTables, TitleChainsLyingOverEachOtherStopWhereTheyOutgrowTheTable) {
  PgcSpec chain;
  chain.pre.assign(2000, kJump);
  auto table = make_pgcit({{0x81000000, make_pgc(chain)}});
  constexpr std::uint16_t kPointers = 200;
  std::uint32_t old_at = be32_at(table, 12);
  std::vector<std::uint8_t> big(8 + 8 * kPointers);
  put_be16(big, 0, kPointers);
  big.insert(big.end(), table.begin() + old_at, table.end());
  put_be32(big, 4, static_cast<std::uint32_t>(big.size() - 1));
  for (std::size_t i = 0; i < kPointers; ++i)
    put_be32(big, 8 + 8 * i + 4, static_cast<std::uint32_t>(8 + 8 * kPointers + i));
  open(make_ifo("DVDVIDEO-VTS", {{vtsi::kPgcitSa, big}}), "VTS_01_0.IFO");
  Lines l = details("VTS_PGCITI");
  EXPECT_LT(l.size(), 3u * 2000 + 1000);
  EXPECT_EQ(l.back().rfind("VTS_PGCITI: the chain of search pointer ", 0), 0u) << l.back();
  EXPECT_TRUE(t.session().ifo.table_cut);
  disassemble(t.dir.file("VTS_01_0.INI"));
  EXPECT_EQ(captions(t.shell).back(), "IFO disassembler error!: " + l.back());
}

}  // namespace
}  // namespace quillon::test
