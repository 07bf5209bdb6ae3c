// The three cell address tables: one module, told apart by their rows.
#include "ifo/chains/c_adt.h"

#include <gtest/gtest.h>

#include "address_fixture.h"
#include "platform/format.h"

namespace quillon::test {
namespace {

struct Cell {
  std::uint16_t vob;
  std::uint8_t cell;
  std::uint32_t first, last;
};

std::vector<std::uint8_t> c_adt(std::uint16_t vobs, const std::vector<Cell>& cells,
                                std::uint32_t end_address = 0) {
  ByteWriter w;
  w.u16(vobs);
  w.u16(0);
  w.u32(end_address ? end_address : static_cast<std::uint32_t>(8 + 12 * cells.size() - 1));
  for (const Cell& c : cells) {
    w.u16(c.vob);
    w.u8(c.cell);
    w.u8(0);
    w.u32(c.first);
    w.u32(c.last);
  }
  return w.data();
}

struct Instance {
  bool vts;
  std::uint16_t sa_offset;
  const char* prefix;
  const char* section;
  const char* count_key;
  const char* end_key;
  const char* count_line;
  const char* end_line;
};
const Instance kInstances[] = {
    {false, vmgi::kMenuCAdtSa, "VMGM_C_ADT", "vmgm_c_adt", "vmgm_vob_ns", "vmgm_c_adt_ea",
     "Number of VOBs in VMGM_VOBS 2", "End byte address of VMGM_C_ADT table: 67"},
    {true, vtsi::kMenuCAdtSa, "VTSM_C_ADT", "vtsm_c_adt", "vtsm_vob_ns", "vtsm_c_adt_ea",
     "Number of VOBs in VTSM_VOBS: 2", "End byte address of VTSM_C_ADT table: 67"},
    {true, vtsi::kCAdtSa, "VTS_C_ADT", "vts_c_adt", "vts_vob_ns", "vts_c_adt_ea",
     "Number of VOBs in VTS_VOBS: 2", "End byte address of VTS_C_ADT table: 67"},
};

// Two VOBs of three and two cells.
const std::vector<Cell> kFiveCells = {
    {1, 1, 0, 99}, {1, 2, 100, 199}, {1, 3, 200, 299}, {2, 1, 300, 349}, {2, 2, 350, 4000000000u},
};

TEST(CellAddressTable, EachTableShowsDisassemblesAndAssemblesBackTheSame) {
  for (const Instance& in : kInstances) {
    SCOPED_TRACE(in.prefix);
    AddressTables a;
    const std::vector<std::uint8_t> table = c_adt(2, kFiveCells);
    a.open(in.vts, {{in.sa_offset, table}});
    std::vector<std::string> lines = a.details(in.prefix);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], in.count_line);
    EXPECT_EQ(lines[1], in.end_line);
    EXPECT_EQ(lines[2], "  For table entry 1 VOB ID 1 Cell ID 1.");
    EXPECT_EQ(lines[3], "    Start sector address is 0 and end sector addres is 99.");
    EXPECT_EQ(lines[8], "  For table entry 4 VOB ID 2 Cell ID 1.");
    // Sectors print as the signed 32-bit numbers they are written as.
    EXPECT_EQ(lines[11], "    Start sector address is 350 and end sector addres is -294967296.");

    ProfileFile p = a.disassemble();
    auto keys = keys_of(p, in.section);
    ASSERT_EQ(keys.size(), 22u);
    EXPECT_EQ(keys[0], (std::pair<std::string, std::string>{in.count_key, "2"}));
    EXPECT_EQ(keys[1], (std::pair<std::string, std::string>{in.end_key, "67"}));
    EXPECT_EQ(keys[2].first, "c_001_vob001_vts_vob_idn");
    EXPECT_EQ(keys[5], (std::pair<std::string, std::string>{"c_001_vob001_vts_cp_ea", "99"}));
    EXPECT_EQ(keys[18].first, "c_002_vob002_vts_vob_idn");
    EXPECT_EQ(keys[20], (std::pair<std::string, std::string>{"c_002_vob002_vts_cp_sa", "350"}));

    // 8 + 60 bytes, end address 67, one sector.
    std::vector<std::uint8_t> object = a.round_trip();
    EXPECT_EQ(table_messages(a.t.shell), std::vector<std::string>{});
    EXPECT_EQ(table_at(object, in.sa_offset, 68), padded(table));
  }
}

TEST(CellAddressTable, NumberingGapsEndACellListOrTheTable) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<Cell> expected;
    std::vector<std::string> messages;
  };
  auto cell = [](int c, int v, int first) {
    return format(
        "c_%03d_vob%03d_vts_vob_idn=%d\nc_%03d_vob%03d_vts_c_idn=%d\n"
        "c_%03d_vob%03d_vts_cp_sa=%d\nc_%03d_vob%03d_vts_cp_ea=%d\n",
        c, v, v, c, v, c, c, v, first, c, v, first + 9);
  };
  const Case cases[] = {
      // Not read, and said so: a mistyped number would drop them without a word.
      {"cell 4 after a gap is not read",
       cell(1, 1, 0) + cell(2, 1, 10) + cell(4, 1, 30),
       {{1, 1, 0, 9}, {1, 2, 10, 19}},
       {"Statement missing in vtsm_c_adt: In [vts_c_adt] the cells are numbered with a gap; 4 "
        "keys after it, from c_004_vob001_vts_vob_idn on, are left out"}},
      {"VOB 3 after a gap is not read",
       cell(1, 1, 0) + cell(1, 3, 50),
       {{1, 1, 0, 9}},
       {"Statement missing in vtsm_c_adt: In [vts_c_adt] the cells are numbered with a gap; 4 "
        "keys after it, from c_001_vob003_vts_vob_idn on, are left out"}},
      {"a missing start sector ends its entry and its VOB",
       cell(1, 1, 0) +
           "c_001_vob002_vts_vob_idn=2\nc_001_vob002_vts_c_idn=1\n"
           "c_001_vob002_vts_cp_ea=99\n" +
           cell(2, 2, 100) + cell(1, 3, 200),
       {{1, 1, 0, 9}, {2, 1, 0, 0}, {3, 1, 200, 209}},
       {"Statement missing in vtsm_c_adt: c_001_vob002_vts_cp_sa in [vts_c_adt]",
        "Statement missing in vtsm_c_adt: In [vts_c_adt] the cells are numbered with a gap; 4 "
        "keys after it, from c_002_vob002_vts_vob_idn on, are left out"}},
      {"the values, not the key names, give the IDs",
       "c_001_vob001_vts_vob_idn=7\nc_001_vob001_vts_c_idn=9\nc_001_vob001_vts_cp_sa=1\n"
       "c_001_vob001_vts_cp_ea=2\n",
       {{7, 9, 1, 2}},
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AddressTables a;
    a.vts = true;
    auto object = a.assemble("[vts_c_adt]\nvts_vob_ns=3\n" + k.keys);
    EXPECT_EQ(table_messages(a.t.shell), k.messages);
    std::vector<std::uint8_t> expected = c_adt(3, k.expected);
    EXPECT_EQ(table_at(object, vtsi::kCAdtSa, expected.size()), padded(expected));
  }
}

TEST(CellAddressTable, WithoutItsCountKeyTheTableIsAbsentWithoutEntriesItIsItsHeader) {
  AddressTables a;
  a.vts = true;
  auto object = a.assemble("[vts_c_adt]\nc_001_vob001_vts_vob_idn=1\n");
  EXPECT_EQ(be32_at(object, vtsi::kCAdtSa), 0u);
  EXPECT_EQ(table_messages(a.t.shell), std::vector<std::string>{});

  // dvdauthor writes an empty menu cell table for a title set without menus;
  // it comes back as the 8 bytes it was.
  AddressTables b;
  const std::vector<std::uint8_t> empty = c_adt(0, {}, 7);
  b.open(true, {{vtsi::kMenuCAdtSa, empty}});
  EXPECT_EQ(b.details("VTSM_C_ADT"),
            (std::vector<std::string>{"Number of VOBs in VTSM_VOBS: 0",
                                      "End byte address of VTSM_C_ADT table: 7"}));
  std::vector<std::uint8_t> back = b.round_trip();
  EXPECT_EQ(table_at(back, vtsi::kMenuCAdtSa, 8), padded(empty));
}

TEST(CellAddressTable, MoreThan256EntriesAndCellsPast99ComeBack) {
  // 300 VOBs of one cell (VOB IDs of three digits and more than 256 entries),
  // then a VOB of 120 cells.
  std::vector<Cell> cells;
  for (std::uint16_t v = 1; v <= 300; ++v) cells.push_back({v, 1, v * 10u, v * 10u + 9});
  for (std::uint8_t c = 1; c <= 120; ++c) cells.push_back({301, c, c * 3u, c * 3u + 2});
  const std::vector<std::uint8_t> table = c_adt(301, cells);
  ASSERT_GT(table.size(), 2048u);
  AddressTables a;
  a.open(true, {{vtsi::kCAdtSa, table}});
  ProfileFile p = a.disassemble();
  EXPECT_EQ(p.get("vts_c_adt", "c_001_vob300_vts_cp_sa", ""), "3000");
  EXPECT_EQ(p.get("vts_c_adt", "c_120_vob301_vts_cp_ea", ""), "362");
  std::vector<std::uint8_t> object = a.round_trip();
  EXPECT_EQ(table_messages(a.t.shell), std::vector<std::string>{});
  EXPECT_EQ(table_at(object, vtsi::kCAdtSa, table.size()), padded(table));
}

TEST(CellAddressTable, ACutTableShowsWhatLiesInsideAndSaysWhereItEnds) {
  // The end address promises 500 entries; the file ends after the sector.
  std::vector<Cell> cells;
  for (std::uint8_t c = 1; c <= 170; ++c) cells.push_back({1, c, c, c});
  for (std::uint32_t end : {8u + 12 * 500 - 1, 0xFFFFFFFFu}) {
    SCOPED_TRACE(end);
    AddressTables a;
    a.open(true, {{vtsi::kCAdtSa, c_adt(1, cells, end)}});
    std::vector<std::string> lines = a.details("VTS_C_ADT");
    ASSERT_EQ(lines.size(), 2u + 2 * 170 + 1);
    EXPECT_EQ(lines.back(),
              "VTS_C_ADT: The file ends after 4096 bytes, 2048 bytes into the table; entry 171 at "
              "byte 2048 lies beyond it");
    ProfileFile p = a.disassemble();
    EXPECT_EQ(p.keys("vts_c_adt").size(), 2u + 4 * 170);
    EXPECT_EQ(captions(a.t.shell),
              (std::vector<std::string>{"IFO disassembler error!: " + lines.back()}));
  }
}

}  // namespace
}  // namespace quillon::test
