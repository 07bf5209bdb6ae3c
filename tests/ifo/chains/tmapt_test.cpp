// The time map table of a title set.
#include "ifo/chains/tmapt.h"

#include <gtest/gtest.h>

#include "address_fixture.h"
#include "platform/format.h"

namespace quillon::test {
namespace {

struct TimeMap {
  std::uint8_t unit;
  std::vector<std::uint32_t> entries;
};

std::vector<std::uint8_t> tmapt(const std::vector<TimeMap>& maps) {
  ByteWriter w;
  w.u16(static_cast<std::uint16_t>(maps.size()));
  w.u16(0);
  w.u32(0);
  std::uint32_t offset = static_cast<std::uint32_t>(8 + 4 * maps.size());
  for (const TimeMap& m : maps) {
    w.u32(offset);
    offset += static_cast<std::uint32_t>(4 + 4 * m.entries.size());
  }
  for (const TimeMap& m : maps) {
    w.u8(m.unit);
    w.u8(0);
    w.u16(static_cast<std::uint16_t>(m.entries.size()));
    for (std::uint32_t e : m.entries) w.u32(e);
  }
  w.put_u32(4, static_cast<std::uint32_t>(w.size() - 1));
  return w.data();
}

TEST(TimeMapTable, ShowsDisassemblesAndAssemblesBackTheSame) {
  // Two maps of 3 and 0 entries: offsets 16 and 32, 36 bytes.
  const std::vector<std::uint8_t> table = tmapt({{2, {10, 0x80000123u, 30}}, {1, {}}});
  ASSERT_EQ(table.size(), 36u);
  AddressTables a;
  a.open(true, {{vtsi::kTmaptSa, table}});
  EXPECT_EQ(a.details("VTS_TMAPT"),
            (std::vector<std::string>{
                "Number of VTS_TMAPS: 2",
                "End byte address of VTS_TMAPT_EA table: 35",
                "  Time map 1 byte start address 16.",
                "  Time map 1 contains 3 entries using time unit of 2 seconds.",
                "    Entry 1 at sector address 10",
                "    Discontinuity Entry 2 at sector address 291",
                "    Entry 3 at sector address 30",
                "  Time map 2 byte start address 32.",
                "  Time map 2 contains 0 entries using time unit of 1 seconds.",
            }));
  ProfileFile p = a.disassemble();
  using Keys = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(keys_of(p, "vts_tmapt"), (Keys{{"vts_tmap_ns", "2"}, {"vts_tmapt_ea", "35"}}));
  EXPECT_EQ(keys_of(p, "vts_tmapti"), (Keys{
                                          {"vts_tmap01_sa", "16."},
                                          {"vts_tmap01_tmu", "2"},
                                          {"vts_tmap01_map_en_ns", "3"},
                                          {"vts_tmap01_entry01_discon", "0"},
                                          {"vts_tmap01_entry01_address", "10"},
                                          {"vts_tmap01_entry02_discon", "1"},
                                          {"vts_tmap01_entry02_address", "291"},
                                          {"vts_tmap01_entry03_discon", "0"},
                                          {"vts_tmap01_entry03_address", "30"},
                                          {"vts_tmap02_sa", "32."},
                                          {"vts_tmap02_tmu", "1"},
                                          {"vts_tmap02_map_en_ns", "0"},
                                      }));
  std::vector<std::uint8_t> object = a.round_trip();
  EXPECT_EQ(table_messages(a.t.shell), std::vector<std::string>{});
  EXPECT_EQ(table_at(object, vtsi::kTmaptSa, 36), padded(table));
}

TEST(TimeMapTable, AssemblyReadsFlagsAndStopsOrSkipsWhereKeysAreMissing) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<TimeMap> expected;
    std::vector<std::string> messages;
  };
  const std::string one = "vts_tmap01_tmu=1\nvts_tmap01_map_en_ns=1\n";
  const Case cases[] = {
      {"a flag is set exactly when its value begins with 1",
       "[vts_tmapt]\nvts_tmap_ns=1\n[vts_tmapti]\nvts_tmap01_tmu=4\nvts_tmap01_map_en_ns=5\n"
       "vts_tmap01_entry01_discon=1\nvts_tmap01_entry01_address=1\n"
       "vts_tmap01_entry02_discon=10\nvts_tmap01_entry02_address=2\n"
       "vts_tmap01_entry03_discon=0\nvts_tmap01_entry03_address=3\n"
       "vts_tmap01_entry04_discon=yes\nvts_tmap01_entry04_address=4\n"
       // Bit 31 is the flag's: an address holds 31 bits, and no sign.
       "vts_tmap01_entry05_discon=0\nvts_tmap01_entry05_address=-1\n",
       {{4, {0x80000001u, 0x80000002u, 3, 4, 0}}},
       {"Syntax error!: In [vts_tmapti] the value -1 of vts_tmap01_entry05_address does not fit: "
        "the field holds 0 to 2147483647"}},
      {"a missing time unit ends the table; the header counts the maps kept",
       "[vts_tmapt]\nvts_tmap_ns=3\n[vts_tmapti]\n" + one +
           "vts_tmap01_entry01_discon=0\nvts_tmap01_entry01_address=7\n"
           "vts_tmap02_map_en_ns=0\nvts_tmap03_tmu=1\nvts_tmap03_map_en_ns=0\n",
       {{1, {7}}},
       {"Statement missing in vts_tmapti: vts_tmap02_tmu in [vts_tmapti]"}},
      {"a missing entry key ends its map; the next map is read",
       "[vts_tmapt]\nvts_tmap_ns=2\n[vts_tmapti]\nvts_tmap01_tmu=1\nvts_tmap01_map_en_ns=3\n"
       "vts_tmap01_entry01_discon=0\nvts_tmap01_entry01_address=7\n"
       "vts_tmap01_entry02_discon=0\nvts_tmap01_entry03_discon=0\nvts_tmap01_entry03_address=9\n"
       "vts_tmap02_tmu=2\nvts_tmap02_map_en_ns=0\n",
       {{1, {7}}, {2, {}}},
       {"Statement missing in vts_tmapti: vts_tmap01_entry02_address in [vts_tmapti]"}},
      {"a count beyond the 16-bit field is cut to it with one message",
       "[vts_tmapt]\nvts_tmap_ns=70000\n[vts_tmapti]\nvts_tmap01_tmu=1\nvts_tmap01_map_en_ns=0\n",
       {{1, {}}},
       {"Statement error vts_tmapti: In [vts_tmapt] vts_tmap_ns gives more than 65535 time maps; "
        "the time maps beyond them are left out",
        "Statement missing in vts_tmapti: vts_tmap02_tmu in [vts_tmapti]"}},
      {"no count key: no table", "[vts_tmapti]\n" + one, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    AddressTables a;
    a.vts = true;
    auto object = a.assemble(k.keys);
    EXPECT_EQ(table_messages(a.t.shell), k.messages);
    if (k.expected.empty()) {
      EXPECT_EQ(be32_at(object, vtsi::kTmaptSa), 0u);
      continue;
    }
    std::vector<std::uint8_t> expected = tmapt(k.expected);
    EXPECT_EQ(table_at(object, vtsi::kTmaptSa, expected.size()), padded(expected));
  }
}

TEST(TimeMapTable, MoreThan999MapsAndLongMapsComeBackWhole) {
  std::vector<TimeMap> maps(1200, TimeMap{1, {5}});
  maps[7].entries.assign(20000, 0);
  for (std::uint32_t j = 0; j < 20000; ++j) maps[7].entries[j] = j * 25 | (j % 7 ? 0 : 0x80000000u);
  const std::vector<std::uint8_t> table = tmapt(maps);
  ASSERT_GT(table.size(), 65536u);  // an end address beyond 16 bits
  AddressTables a;
  a.open(true, {{vtsi::kTmaptSa, table}});
  ProfileFile p = a.disassemble();
  EXPECT_EQ(p.get("vts_tmapti", "vts_tmap1200_tmu", ""), "1");
  EXPECT_EQ(p.get("vts_tmapti", "vts_tmap08_entry20000_address", ""), "499975");
  EXPECT_EQ(table_at(a.round_trip(), vtsi::kTmaptSa, table.size()), padded(table));
  EXPECT_EQ(table_messages(a.t.shell), std::vector<std::string>{});
}

TEST(TimeMapTable, OffsetsAndCountsPointingOutsideTheTableAreNotFollowed) {
  // Maps of 2 and 1 entries: offsets 16 and 28, 36 bytes; the end address bounds the table.
  const std::vector<std::uint8_t> table = tmapt({{1, {1, 2}}, {1, {3}}});
  struct Case {
    const char* name;
    std::size_t at;  // of the field patched: map 2's 32-bit offset, or a 16-bit count
    std::uint32_t value;
    std::size_t lines;
    std::string cut;
  };
  const Case cases[] = {
      {"an offset past the table", 12, 70000, 2 + 2 + 2,
       "VTS_TMAPT: The table ends after 36 bytes; time map 2 at byte 70000 lies beyond it"},
      {"an entry count past the table", 18, 9, 2 + 2 + 4,
       "VTS_TMAPT: The table ends after 36 bytes; entry 5 of time map 1 at byte 36 lies beyond it"},
      {"a map count past the table", 0, 0x7FFF, 2,
       "VTS_TMAPT: Time map 1 at byte 16 overlaps what comes before it, which ends at byte "
       "131076"},
      // Maps that point into each other would make a small table show without end.
      {"maps that overlap", 12, 16, 2 + 4,
       "VTS_TMAPT: Time map 2 at byte 16 overlaps what comes before it, which ends at byte 28"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::uint8_t> bad = table;
    if (k.at == 12)
      put_be32(bad, k.at, k.value);
    else
      put_be16(bad, k.at, static_cast<std::uint16_t>(k.value));
    AddressTables a;
    a.open(true, {{vtsi::kTmaptSa, bad}});
    std::vector<std::string> lines = a.details("VTS_TMAPT");
    EXPECT_EQ(lines.size(), k.lines + 1);
    EXPECT_EQ(lines.back(), k.cut);
    a.disassemble();
    EXPECT_EQ(captions(a.t.shell), (std::vector<std::string>{"IFO disassembler error!: " + k.cut}));
  }
}

}  // namespace
}  // namespace quillon::test
