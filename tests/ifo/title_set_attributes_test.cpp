// The title set attribute table (VMG_ATRT): sizes and offsets of assembled
// tables, value notations, missing keys, views and disassembly of the
// sample's table and of counts beyond a record's room.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ifo/vmgi_mat.h"
#include "platform/format.h"
#include "tables_fixture.h"

namespace quillon::test {
namespace {

// The keys of title set n's record, with the given title audio streams.
std::string record_text(int n, int audio = 0, const std::string& menu_audio = "") {
  std::string p = format("vts_atrt_srp%03d_", n);
  std::string text = p + "vts_cat=" + std::to_string(n) + "\n" + p + "vtsm_v_atr=x5300\n";
  if (menu_audio.empty()) {
    text += p + "vtsm_ast_ns=0\n";
  } else {
    text += p + "vtsm_ast_ns=1\n" + p + "vtsm_ast_atr01=" + menu_audio + "\n";
  }
  text += p + "vtsm_spst_ns=0\n" + p + "vts_v_atr=x5300\n";
  text += p + "vts_ast_ns=" + std::to_string(audio) + "\n";
  for (int j = 1; j <= audio; ++j) text += p + format("vts_ast_atr%02d=x04c1656e0000000%d\n", j, j);
  text += p + "vts_spst_ns=0\n";
  return text;
}

std::string atrt_text(int sets) {
  std::string text = "[vts_atrt]\nvts_ns=" + std::to_string(sets) + "\n";
  for (int n = 1; n <= sets; ++n) text += record_text(n);
  return vmg_list_text(text);
}

TEST(TitleSetAttributeAssembly, OffsetsEndAddressAndSectorsFollowTheTitleSets) {
  TestSession t;
  struct Case {
    int sets;
    std::vector<std::uint32_t> offsets;
    std::uint32_t bytes, sectors;
  };
  for (const Case& k : {Case{1, {12}, 788, 1}, Case{3, {20, 796, 1572}, 2348, 2}}) {
    auto a = assemble_text(t, "VIDEO_TS", atrt_text(k.sets));
    ASSERT_EQ(a.result, AssemblyResult::written);
    EXPECT_EQ(captions(t.shell), std::vector<std::string>{});
    auto tab = table_in(a.ifo, vmgi::kVtsAtrtSa);
    ASSERT_EQ(tab.size(), k.bytes);
    EXPECT_EQ(get_be16(tab, 0), k.sets);
    EXPECT_EQ(get_be32(tab, 4), k.bytes - 1);
    for (std::size_t i = 0; i < k.offsets.size(); ++i) {
      EXPECT_EQ(get_be32(tab, 8 + 4 * i), k.offsets[i]);
      EXPECT_EQ(get_be32(tab, k.offsets[i]), 775u);       // the record's end address
      EXPECT_EQ(get_be32(tab, k.offsets[i] + 4), i + 1);  // its category
      EXPECT_EQ(get_be16(tab, k.offsets[i] + 8 + 256), 0x5300);
    }
    // Alone in the IFO: right behind the management table, which ends behind it.
    EXPECT_EQ(be32_at(a.ifo, vmgi::kVtsAtrtSa), 1u);
    EXPECT_EQ(be32_at(a.ifo, vmgi::kVmgiEa), k.sectors);
  }
}

TEST(TitleSetAttributeAssembly, StreamAttributesAndTheirNotations) {
  TestSession t;
  struct Case {
    const char* menu_audio;
    std::vector<std::uint8_t> bytes;  // attribute bytes 4-11
  };
  const Case cases[] = {
      {"x3c", {0x3c, 0, 0, 0, 0, 0, 0, 0}},
      {"3c", {0x3c, 0, 0, 0, 0, 0, 0, 0}},
      // The whole entry of the menu's audio stream comes back.
      {"x04c1656e00000001", {0x04, 0xc1, 0x65, 0x6e, 0, 0, 0, 1}},
  };
  for (const Case& k : cases) {
    auto a = assemble_text(
        t, "VIDEO_TS", vmg_list_text("[vts_atrt]\nvts_ns=1\n" + record_text(1, 2, k.menu_audio)));
    EXPECT_EQ(captions(t.shell), std::vector<std::string>{}) << k.menu_audio;
    auto tab = table_in(a.ifo, vmgi::kVtsAtrtSa);
    ASSERT_EQ(tab.size(), 788u);
    const std::size_t attr = 12 + 8;
    EXPECT_EQ(tab[attr + 3], 1);
    EXPECT_EQ(std::vector<std::uint8_t>(tab.begin() + attr + 4, tab.begin() + attr + 12), k.bytes)
        << k.menu_audio;
    EXPECT_EQ(tab[attr + 259], 2);
    EXPECT_EQ(tab[attr + 260 + 7], 1);
    EXPECT_EQ(tab[attr + 268 + 7], 2);
  }
}

TEST(TitleSetAttributeAssembly, MissingKeys) {
  TestSession t;
  auto none = assemble_text(t, "VIDEO_TS", vmg_list_text("[vts_atrt]\nvts_atrt_ea=787\n"));
  EXPECT_EQ(captions(t.shell),
            std::vector<std::string>{"Statement missing in vts_atrt!: vts_ns in [vts_atrt]"});
  EXPECT_EQ(be32_at(none.ifo, vmgi::kVtsAtrtSa), 0u);

  // Title set 2 without its category ends the list silently: one record, counted as one.
  std::string two = "[vts_atrt]\nvts_ns=2\n" + record_text(1) + record_text(2);
  two.replace(two.find("vts_atrt_srp002_vts_cat=2\n"), 26, "");
  auto one = assemble_text(t, "VIDEO_TS", vmg_list_text(two));
  EXPECT_EQ(captions(t.shell), std::vector<std::string>{});
  auto tab = table_in(one.ifo, vmgi::kVtsAtrtSa);
  ASSERT_EQ(tab.size(), 788u);
  EXPECT_EQ(get_be16(tab, 0), 1);

  // Other keys are reported one by one and leave their fields 0.
  std::string gaps = "[vts_atrt]\nvts_ns=1\n" + record_text(1, 1);
  gaps.replace(gaps.find("vts_atrt_srp001_vts_v_atr=x5300\n"), 32, "");
  auto missing = assemble_text(t, "VIDEO_TS", vmg_list_text(gaps));
  EXPECT_EQ(captions(t.shell),
            std::vector<std::string>{
                "Statement missing in vts_atrt!: vts_atrt_srp001_vts_v_atr in [vts_atrt]"});
  EXPECT_EQ(get_be16(table_in(missing.ifo, vmgi::kVtsAtrtSa), 12 + 8 + 256), 0);
}

TEST(TitleSetAttributeView, SampleTableAndItsDisassembly) {
  TestSession t;
  auto ifo = read_file_bytes(sample_path("VIDEO_TS.IFO"));
  std::vector<std::string> expected = {
      "Number of Video Title Sets: 1",
      "End byte address of VTS_ATR table: 787",
      "  VTS 1 Attribute start byte address 12",
      "    VTS Attribute end byte address 775",
      "    VTS_CAT Application type 0",
      "    Attributes of VTSM_VOBS: 530",
      "    Number of audio streams in VTSM_VOBS: 0",
      "    Number of subpicture streams: 0",
      "    Video attributes of VTSTT_VOBS: 530",
      "    Number of audio streams in VTSTT_VOBS: 2",
      "      Audio 1 attributes: 04c1656e00000000",
      "      Audio 2 attributes: 4441646500000000",
      "    Number of subpicture streams in VTSTT_VOBS: 1",
      "      Subpicture stream 1 attributes: 1",
  };
  EXPECT_EQ(table_view(t, ifo, "VMG_ATRT"), expected);
  ProfileFile p = disassembly(t, ifo, "VIDEO_TS");
  EXPECT_EQ(section_lines(p, "vts_atrt"),
            (std::vector<std::string>{
                "vts_ns=1", "vts_atrt_ea=787", "vts_atrt_srp001_vts_atr_sa=12",
                "vts_atrt_srp001_vts_atr_ea=775", "vts_atrt_srp001_vts_cat=0",
                "vts_atrt_srp001_vtsm_v_atr=x5300", "vts_atrt_srp001_vtsm_ast_ns=0",
                "vts_atrt_srp001_vtsm_spst_ns=0", "vts_atrt_srp001_vts_v_atr=x5300",
                "vts_atrt_srp001_vts_ast_ns=2", "vts_atrt_srp001_vts_ast_atr01=x04c1656e00000000",
                "vts_atrt_srp001_vts_ast_atr02=x4441646500000000", "vts_atrt_srp001_vts_spst_ns=1",
                "vts_atrt_srp001_vts_spst_atr01=x0100656e0000"}));
}

TEST(TitleSetAttributeView, CountsBeyondTheRecordsRoomAndCutRecords) {
  TestSession t;
  auto ifo = read_file_bytes(sample_path("VIDEO_TS.IFO"));
  const std::size_t rec = 2048 * std::size_t{get_be32(ifo, vmgi::kVtsAtrtSa)} + 12;
  auto many = ifo;
  many[rec + 8 + 3] = 2;     // menu audio: room for one
  many[rec + 8 + 259] = 9;   // title audio: room for eight
  many[rec + 8 + 341] = 40;  // title sub-pictures: room for 32
  auto lines = table_view(t, many, "VMG_ATRT");
  auto count = [&](const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_EQ(count("      Audio "), 1 + 8);
  EXPECT_EQ(count("      Subpicture stream "), 32);
  EXPECT_EQ(count("      VTS_ATRT has attributes for "), 3);
  ProfileFile p = disassembly(t, many, "VIDEO_TS");
  EXPECT_TRUE(p.has("vts_atrt", "vts_atrt_srp001_vtsm_ast_atr01"));
  EXPECT_FALSE(p.has("vts_atrt", "vts_atrt_srp001_vtsm_ast_atr02"));
  EXPECT_TRUE(p.has("vts_atrt", "vts_atrt_srp001_vts_ast_atr08"));
  EXPECT_FALSE(p.has("vts_atrt", "vts_atrt_srp001_vts_ast_atr09"));
  EXPECT_TRUE(p.has("vts_atrt", "vts_atrt_srp001_vts_spst_atr32"));

  // A second title set whose record would lie past the end address.
  auto two = ifo;
  const std::size_t at = 2048 * std::size_t{get_be32(ifo, vmgi::kVtsAtrtSa)};
  put_be16(two, at, 2);
  lines = table_view(t, two, "VMG_ATRT");
  EXPECT_EQ(
      lines.back(),
      "  The table ends after 788 bytes; the record of title set 2 at byte 775 lies beyond it");
  EXPECT_TRUE(t.session().ifo.table_cut);
}

// Thousands of start addresses that all name the one record: no more title sets are followed
// than the table has room for records, and the view and the disassembly say so.
TEST(TitleSetAttributeView, StartAddressesNamingOneRecordAreFollowedOnlyAsFarAsTheTableHolds) {
  auto ifo = read_file_bytes(sample_path("VIDEO_TS.IFO"));
  const std::size_t at = 2048 * std::size_t{get_be32(ifo, vmgi::kVtsAtrtSa)};
  const std::vector<std::uint8_t> record(ifo.begin() + static_cast<std::ptrdiff_t>(at + 12),
                                         ifo.begin() + static_cast<std::ptrdiff_t>(at + 12 + 776));
  constexpr std::uint16_t kSets = 2000;
  std::vector<std::uint8_t> table;
  push_be16(table, kSets);
  push_be16(table, 0);
  push_be32(table, 8 + 4 * kSets + 776 - 1);
  for (int n = 0; n < kSets; ++n) push_be32(table, 8 + 4 * kSets);
  table.insert(table.end(), record.begin(), record.end());
  auto many = vmg_with_tables(ifo, {{vmgi::kVtsAtrtSa, table}});

  TestSession t;
  auto lines = table_view(t, many, "VMG_ATRT");
  const std::size_t followed = table.size() / 776 + 1;  // 12
  EXPECT_EQ(lines.size(), 2 + followed * 12 + 1);
  EXPECT_EQ(lines.back(),
            "VMG_ATRT: 2000 start addresses, more than the 12 records the table can hold; title "
            "sets from 13 on are not followed");
  EXPECT_TRUE(t.session().ifo.table_cut);
  ProfileFile p = disassembly(t, many, "VIDEO_TS");
  EXPECT_TRUE(p.has("vts_atrt", "vts_atrt_srp012_vts_cat"));
  EXPECT_FALSE(p.has("vts_atrt", "vts_atrt_srp013_vts_atr_sa"));
  ASSERT_FALSE(t.shell.messages.empty());
  EXPECT_EQ(t.shell.messages.back().text, lines.back());
}

// What the disassembly writes of a record, from the layout: each field as far
// as the record's held bytes go, a count's list as long as the count byte says
// (0 when the record does not hold it), at most the room.
struct LayoutField {
  std::size_t offset, width;
  const char* key;
  bool hex;
  std::size_t room = 0;  // a list of up to this many entries, counted at count_at
  std::size_t count_at = 0;
};
constexpr LayoutField kRecordLayout[] = {
    {0, 4, "vts_atr_ea", false},
    {4, 4, "vts_cat", false},
    {8, 2, "vtsm_v_atr", true},
    {11, 1, "vtsm_ast_ns", false},
    {12, 8, "vtsm_ast_atr", true, 1, 11},
    {93, 1, "vtsm_spst_ns", false},
    {94, 6, "vtsm_spst_atr", true, 1, 93},
    {264, 2, "vts_v_atr", true},
    {267, 1, "vts_ast_ns", false},
    {268, 8, "vts_ast_atr", true, 8, 267},
    {349, 1, "vts_spst_ns", false},
    {350, 6, "vts_spst_atr", true, 32, 349},
};

// Appends the record's keys to out; the key of the first field beyond the
// held bytes, or empty.
std::string record_keys(std::size_t n, const std::uint8_t* rec, std::size_t held,
                        std::vector<std::string>& out) {
  const std::string p = format("vts_atrt_srp%03zu_", n);
  for (const LayoutField& f : kRecordLayout) {
    const std::size_t entries =
        f.room ? std::min<std::size_t>(f.count_at < held ? rec[f.count_at] : 0, f.room) : 1;
    for (std::size_t i = 1; i <= entries; ++i) {
      const std::size_t off = f.offset + (i - 1) * f.width;
      const std::string key = p + f.key + (f.room ? format("%02zu", i) : "");
      if (off + f.width > held) return key;
      std::string v = f.hex ? "x" : "";
      std::uint32_t number = 0;
      for (std::size_t b = 0; b < f.width; ++b) {
        if (f.hex) v += format("%02x", rec[off + b]);
        number = number << 8 | rec[off + b];
      }
      if (!f.hex)
        v = f.width == 4 ? format("%d", static_cast<std::int32_t>(number)) : format("%u", number);
      out.push_back(key + "=" + v);
    }
  }
  return {};
}

// Whatever the file or the end address cuts, and wherever the start addresses
// point (into one another, at the end), the disassembly writes each record's
// keys as its bytes give them, as far as they go, goes on past a record cut
// that its keys do not reach, and says the one place it stops.
TEST(TitleSetAttributeDisassembly, RecordsAsTheirBytesSayWhereverTheTableEnds) {
  TestSession t;
  const auto sample = read_file_bytes(sample_path("VIDEO_TS.IFO"));
  const std::size_t at = 2048 * get_be32(sample, vmgi::kVtsAtrtSa);
  std::mt19937 rng(6);
  int cases = 0, stopped = 0;
  for (int round = 0; round < 12; ++round) {
    auto ifo = sample;
    const std::uint16_t sets = static_cast<std::uint16_t>(1 + rng() % 4);
    const std::size_t size = 8 + 4 * sets + 776 + rng() % 900;
    const std::uint32_t ea =
        static_cast<std::uint32_t>(round % 3 ? size - 1 : size - 1 - rng() % 700);
    std::vector<std::uint8_t> table(size);
    for (auto& b : table) b = rng() % 3 ? 0 : static_cast<std::uint8_t>(rng());
    put_be16(table, 0, sets);
    put_be32(table, 4, ea);
    for (std::size_t n = 0; n < sets; ++n) {
      const std::uint32_t start =
          static_cast<std::uint32_t>(8 + 4 * sets + rng() % (size - 8 - 4 * sets));
      put_be32(table, 8 + 4 * n, start);
      // Counts within the rooms mostly, beyond them now and then.
      for (std::size_t count_at : {11u, 93u, 267u, 349u})
        if (start + count_at < size)
          table[start + count_at] = static_cast<std::uint8_t>(rng() % 40);
    }
    std::copy(table.begin(), table.end(), ifo.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t file_held : {size, size / 2, std::size_t{8} + 4u * sets - 2, std::size_t{5},
                                  std::size_t(rng() % size)}) {
      SCOPED_TRACE(format("round %d, the file holds %zu bytes of the table", round, file_held));
      ++cases;
      std::vector<std::uint8_t> file(ifo.begin(),
                                     ifo.begin() + static_cast<std::ptrdiff_t>(at + file_held));
      const ProfileFile list = disassembly(t, file, "VIDEO_TS");
      const std::size_t held = std::min<std::size_t>(file_held, std::size_t{ea} + 1);
      std::vector<std::string> expected;
      std::string beyond;
      if (held < 8) {
        beyond = "vts_ns";
      } else {
        expected = {format("vts_ns=%u", sets), format("vts_atrt_ea=%d", static_cast<int>(ea))};
        const std::size_t followed = std::min<std::size_t>(sets, held / 776 + 1);
        for (std::size_t n = 1; n <= followed && beyond.empty(); ++n) {
          const std::size_t sp = 8 + 4 * (n - 1);
          const std::string sa_key = format("vts_atrt_srp%03zu_vts_atr_sa", n);
          if (sp + 4 > held) {
            beyond = sa_key;
            break;
          }
          const std::uint32_t start = get_be32(table, sp);
          expected.push_back(sa_key + "=" + format("%d", static_cast<std::int32_t>(start)));
          const std::size_t rec_held = start <= held ? std::min<std::size_t>(776, held - start) : 0;
          beyond = record_keys(n, table.data() + start, rec_held, expected);
        }
        if (beyond.empty() && followed < sets) beyond = "start addresses, more than";
      }
      EXPECT_EQ(section_lines(list, "vts_atrt"), expected);
      expect_stop(messages_about(t.shell, {"[vts_atrt]", "start addresses"}), beyond);
      if (!beyond.empty()) ++stopped;
    }
  }
  // Both outcomes were met.
  EXPECT_GT(stopped, 0);
  EXPECT_LT(stopped, cases);
}

}  // namespace
}  // namespace quillon::test
