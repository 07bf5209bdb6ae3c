// The three VOBU address maps: one module, told apart by their rows.
#include "ifo/chains/vobu_admap.h"

#include <gtest/gtest.h>

#include "address_fixture.h"
#include "platform/format.h"

namespace quillon::test {
namespace {

std::vector<std::uint8_t> vobu_map(const std::vector<std::uint32_t>& sectors,
                                   std::uint32_t end_address = 0) {
  ByteWriter w;
  w.u32(end_address ? end_address : static_cast<std::uint32_t>(4 * sectors.size() + 3));
  for (std::uint32_t s : sectors) w.u32(s);
  return w.data();
}

struct Instance {
  bool vts;
  std::uint16_t sa_offset;
  const char* prefix;
  const char* section;
  const char* end_key;
  const char* heading;  // empty: the view begins with the entries
};
const Instance kInstances[] = {
    {false, vmgi::kMenuVobuAdmapSa, "VMGM_VOBU_ADMAP", "vts_vobu_admap", "vmgm_vobu_admap_ea",
     "VMGM VOBU Address Map Information: 3 entries"},
    {true, vtsi::kMenuVobuAdmapSa, "VTSM_VOBU_ADMAP", "vtsm_vobu_admap", "vtsm_vobu_admap_ea", ""},
    {true, vtsi::kVobuAdmapSa, "VTS_VOBU_ADMAP", "vts_vobu_admap", "vts_vobu_admap_ea", ""},
};

TEST(VobuAddressMap, EachMapShowsDisassemblesAndAssemblesBackTheSame) {
  for (const Instance& in : kInstances) {
    SCOPED_TRACE(in.prefix);
    AddressTables a;
    const std::vector<std::uint8_t> map = vobu_map({0, 37, 80});
    a.open(in.vts, {{in.sa_offset, map}});
    std::vector<std::string> expected = {"  VOBU 1 starts at sector 0",
                                         "  VOBU 2 starts at sector 37",
                                         "  VOBU 3 starts at sector 80"};
    if (*in.heading) expected.insert(expected.begin(), in.heading);
    EXPECT_EQ(a.details(in.prefix), expected);

    ProfileFile p = a.disassemble();
    EXPECT_EQ(keys_of(p, in.section), (std::vector<std::pair<std::string, std::string>>{
                                          {in.end_key, "15"},
                                          {"vobu_sa0001", "0"},
                                          {"vobu_sa0002", "37"},
                                          {"vobu_sa0003", "80"},
                                      }));
    // 16 bytes, end address 15, then 2032 zero bytes.
    std::vector<std::uint8_t> object = a.round_trip();
    EXPECT_EQ(table_messages(a.t.shell), std::vector<std::string>{});
    EXPECT_EQ(table_at(object, in.sa_offset, 16), padded(map));
  }
}

TEST(VobuAddressMap, TheFirstMissingKeyEndsTheMapAndKeysAfterTheGapAreReported) {
  AddressTables a;
  a.vts = true;
  auto object = a.assemble("[vts_vobu_admap]\nvobu_sa0001=5\nvobu_sa0002=9\nvobu_sa0004=20\n");
  EXPECT_EQ(table_at(object, vtsi::kVobuAdmapSa, 12), padded(vobu_map({5, 9})));
  // No entry and no end address: no map.
  AddressTables b;
  b.vts = true;
  object = b.assemble("[vts_vobu_admap]\nvobu_sa0002=9\n");
  EXPECT_EQ(be32_at(object, vtsi::kVobuAdmapSa), 0u);
  // A mistyped key would truncate the map without a word.
  EXPECT_EQ(table_messages(a.t.shell),
            std::vector<std::string>{"Statement missing: In [vts_vobu_admap] the list ends where "
                                     "vobu_sa0003 is missing; 1 key of the list after it, from "
                                     "vobu_sa0004 on, is left out"});
  EXPECT_EQ(table_messages(b.t.shell),
            std::vector<std::string>{"Statement missing: In [vts_vobu_admap] the list ends where "
                                     "vobu_sa0001 is missing; 1 key of the list after it, from "
                                     "vobu_sa0002 on, is left out"});
}

TEST(VobuAddressMap, AnEmptyMapComesBackAsItsEndAddress) {
  // dvdauthor writes an empty menu map for a title set without menus.
  AddressTables a;
  const std::vector<std::uint8_t> empty = vobu_map({}, 3);
  a.open(true, {{vtsi::kMenuVobuAdmapSa, empty}});
  EXPECT_TRUE(a.details("VTSM_VOBU_ADMAP").empty());
  EXPECT_EQ(keys_of(a.disassemble(), "vtsm_vobu_admap"),
            (std::vector<std::pair<std::string, std::string>>{{"vtsm_vobu_admap_ea", "3"}}));
  EXPECT_EQ(table_at(a.round_trip(), vtsi::kMenuVobuAdmapSa, 4), padded(empty));
}

TEST(VobuAddressMap, MoreThan65535EntriesComeBackWhole) {
  std::vector<std::uint32_t> sectors(70000);
  for (std::uint32_t i = 0; i < sectors.size(); ++i) sectors[i] = 3 * i;
  const std::vector<std::uint8_t> map = vobu_map(sectors);
  AddressTables a;
  a.open(true, {{vtsi::kVobuAdmapSa, map}});
  std::vector<std::string> lines = a.details("VTS_VOBU_ADMAP");
  ASSERT_EQ(lines.size(), 70000u);
  EXPECT_EQ(lines.back(), "  VOBU 70000 starts at sector 209997");
  ProfileFile p = a.disassemble();
  EXPECT_EQ(p.get("vts_vobu_admap", "vobu_sa9999", ""), "29994");
  EXPECT_EQ(p.get("vts_vobu_admap", "vobu_sa70000", ""), "209997");
  EXPECT_EQ(table_at(a.round_trip(), vtsi::kVobuAdmapSa, map.size()), padded(map));
}

TEST(VobuAddressMap, ACutMapShowsWhatLiesInsideAndSaysWhereItEnds) {
  std::vector<std::uint32_t> sectors(511);
  for (std::uint32_t end : {4u * 1000 + 3, 0xFFFFFFFFu}) {
    SCOPED_TRACE(end);
    AddressTables a;
    a.open(false, {{vmgi::kMenuVobuAdmapSa, vobu_map(sectors, end)}});
    std::vector<std::string> lines = a.details("VMGM_VOBU_ADMAP");
    ASSERT_EQ(lines.size(), 1u + 511 + 1);
    EXPECT_EQ(lines[0], format("VMGM VOBU Address Map Information: %u entries", (end - 3) / 4));
    EXPECT_EQ(
        lines.back(),
        "VMGM_VOBU_ADMAP: The file ends after 6144 bytes, 2048 bytes into the table; VOBU 512 "
        "at byte 2048 lies beyond it");
    ProfileFile p = a.disassemble();
    EXPECT_EQ(p.keys("vts_vobu_admap").size(), 1u + 511);
    EXPECT_EQ(captions(a.t.shell),
              (std::vector<std::string>{"IFO disassembler error!: " + lines.back()}));
  }
}

}  // namespace
}  // namespace quillon::test
