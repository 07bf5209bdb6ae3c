// The typed readers of the management tables: the sample disc's tables as
// dvdauthor wrote them (what lsdvd and the disc overview give for it), and
// hostile or cut tables, whose structs say what was cut and hold only what the
// bytes hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "ifo/ptl_mait.h"
#include "ifo/tt_srpt.h"
#include "ifo/txtdt_mg.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vts_atrt.h"
#include "ifo/vts_ptt_srpt.h"
#include "ifo/vtsi_mat.h"
#include "platform/input_file.h"
#include "support/dvdread_multichannel.h"
#include "support/temp_dir.h"
#include "tables_fixture.h"

namespace quillon::test {
namespace {

// A table of the given bytes, its end address saying it holds declared bytes.
TableBytes table_of(std::vector<std::uint8_t> bytes, std::uint64_t declared = 0) {
  TableBytes t;
  t.declared = declared ? declared : bytes.size();
  t.file_length = bytes.size();
  t.bytes = std::move(bytes);
  return t;
}

// An 8-byte header of a count and an end address, then 32-bit words.
std::vector<std::uint8_t> counted(std::uint16_t count, std::uint32_t ea,
                                  const std::vector<std::uint32_t>& words = {}) {
  std::vector<std::uint8_t> b;
  push_be16(b, count);
  push_be16(b, 0);
  push_be32(b, ea);
  for (std::uint32_t w : words) push_be32(b, w);
  return b;
}

TEST(TypedTables, TheSampleDiscAsDvdauthorWroteIt) {
  auto vmg_bytes = read_file_bytes(sample_path("VIDEO_TS.IFO"));
  const VmgiMat vmg = read_vmgi_mat(Bytes(vmg_bytes).first(vmgi::kBufferSize));
  EXPECT_EQ(vmg.id, "DVDVIDEO-VMG");
  EXPECT_EQ(vmg.provider, "DVDAuthor 0.7.2");
  EXPECT_EQ(vmg.title_sets, 1);
  EXPECT_EQ(vmg.menu.audio_count, 1);
  ASSERT_EQ(vmg.menu.audio.size(), 1u);
  ASSERT_NE(vmg.tt_srpt_sa, 0u);

  std::string error;
  const InputFile vmg_file = InputFile::open(sample_path("VIDEO_TS.IFO"), error);
  ASSERT_TRUE(vmg_file.is_open()) << error;
  const TtSrpt tt = read_tt_srpt(vmg_file, vmg.tt_srpt_sa);
  ASSERT_FALSE(tt.cut());
  ASSERT_EQ(tt.entries.size(), 1u);
  EXPECT_EQ(tt.entries[0].parts, 3);
  EXPECT_EQ(tt.entries[0].angles, 1);
  EXPECT_EQ(tt.entries[0].title_set, 1);
  EXPECT_EQ(tt.entries[0].title_in_set, 1);
  EXPECT_EQ(tt.entries[0].playback_type, 0x3c);

  auto vts_bytes = read_file_bytes(sample_path("VTS_01_0.IFO"));
  const VtsiMat vts = read_vtsi_mat(Bytes(vts_bytes).first(vtsi::kSectorBytes));
  EXPECT_EQ(vts.id, "DVDVIDEO-VTS");
  EXPECT_EQ(vts.held, 2048u);
  EXPECT_EQ(vts.titles.video, 0x5300);
  // An English AC-3 stream and a German MPEG one; one English sub-picture stream.
  ASSERT_EQ(vts.titles.audio.size(), 2u);
  EXPECT_EQ(vts.titles.audio[0][2], 'e');
  EXPECT_EQ(vts.titles.audio[1][2], 'd');
  ASSERT_EQ(vts.titles.subpictures.size(), 1u);
  EXPECT_EQ(vts.menu.audio_count, 0);
  EXPECT_TRUE(vts.menu.audio.empty());

  const InputFile vts_file = InputFile::open(sample_path("VTS_01_0.IFO"), error);
  ASSERT_TRUE(vts_file.is_open()) << error;
  const VtsPttSrpt ptt = read_vts_ptt_srpt(vts_file, vts.ptt_srpt_sa);
  EXPECT_EQ(ptt.unit_cut, TitleUnitCut::none);
  ASSERT_EQ(ptt.units.size(), 1u);
  ASSERT_EQ(ptt.units[0].parts.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ptt.units[0].parts[i].pgcn, 1);
    EXPECT_EQ(ptt.units[0].parts[i].pgn, i + 1);
  }
}

TEST(TypedTables, AManagementTableCutByTheFileHoldsWhatLiesBeforeTheCut) {
  auto bytes = read_file_bytes(sample_path("VTS_01_0.IFO"));
  // Cut inside the title audio entries: the first whole, the second in half.
  const VtsiMat m = read_vtsi_mat(Bytes(bytes).first(vtsi::kAudio + 12));
  EXPECT_EQ(m.held, vtsi::kAudio + 12u);
  EXPECT_NE(m.ptt_srpt_sa, 0u);
  EXPECT_EQ(m.titles.audio_count, 2);
  EXPECT_EQ(m.titles.audio.size(), 1u);
  EXPECT_EQ(m.titles.subpicture_count, 0);
  EXPECT_FALSE(m.holds(vtsi::kSubpCount, 1));
  // A field the file ends inside reads as 0, not as its first bytes.
  const VtsiMat in_field = read_vtsi_mat(Bytes(bytes).first(vtsi::kPttSrptSa + 2));
  EXPECT_EQ(in_field.ptt_srpt_sa, 0u);
  EXPECT_NE(in_field.title_vobs_sa, 0u);
}

TEST(TypedTables, HostileAndCutTablesSayWhatWasCut) {
  {  // Three titles declared, two whole entries and half of the third.
    auto b = counted(3, 43);
    b.resize(8 + 12 * 2 + 6, 1);
    const TtSrpt t = read_tt_srpt(table_of(b, 44));
    EXPECT_TRUE(t.cut());
    EXPECT_EQ(t.titles, 3);
    EXPECT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(tt_srpt_entry_offset(3), 32u);
  }
  {  // A header cut short holds nothing.
    const TtSrpt t = read_tt_srpt(table_of({0, 1, 0}, 8));
    EXPECT_FALSE(t.header_held);
    EXPECT_TRUE(t.cut());
  }
  {  // Unit 3 begins inside unit 1: the walk ends there.
    auto b = counted(3, 27, {20, 24, 20});
    for (std::uint32_t i = 0; i < 2; ++i) push_be32(b, 0x00010001u + i);
    const VtsPttSrpt p = read_vts_ptt_srpt(table_of(b));
    EXPECT_EQ(p.starts.size(), 3u);
    EXPECT_EQ(p.unit_cut, TitleUnitCut::overlap);
    ASSERT_EQ(p.units.size(), 3u);
    ASSERT_EQ(p.units[0].parts.size(), 1u);
    EXPECT_EQ(p.units[0].parts[0].pgn, 1);
    EXPECT_TRUE(p.units[1].parts.empty()) << "a unit ending before it begins is empty";
    EXPECT_EQ(p.cut_at, 20u);
    EXPECT_EQ(p.cut_before, 24u);
  }
  {  // 20,000 units all starting at one run of 50,000 entries: the run is read once.
    std::vector<std::uint32_t> starts(20000, 8 + 4 * 20000);
    auto b = counted(20000, 0, starts);
    b.resize(b.size() + 4 * 50000, 0);
    const VtsPttSrpt p = read_vts_ptt_srpt(table_of(b));
    EXPECT_EQ(p.unit_cut, TitleUnitCut::none);
    ASSERT_EQ(p.units.size(), 20000u);
    EXPECT_EQ(p.units.back().parts.size(), 50000u);
    EXPECT_TRUE(p.units.front().parts.empty());
  }
  {  // Two start addresses declared, one held.
    auto b = counted(2, 11, {16});
    const VtsPttSrpt p = read_vts_ptt_srpt(table_of(b, 12));
    EXPECT_TRUE(p.starts_cut());
    EXPECT_EQ(p.units.size(), 1u);
  }
  {  // 60,000 start addresses at one record: only as many followed as records fit.
    std::vector<std::uint32_t> starts(60000, 8 + 4 * 60000);
    auto b = counted(60000, 0, starts);
    b.resize(b.size() + 776, 0);
    const VtsAtrt a = read_vts_atrt(table_of(b));
    EXPECT_EQ(a.cut, TitleSetCut::too_many);
    EXPECT_EQ(a.followed, b.size() / 776 + 1);
    EXPECT_EQ(a.records.size(), a.followed);
  }
  {  // A record cut by the table's end.
    auto b = counted(1, 100, {12});
    b.resize(101, 0);
    const VtsAtrt a = read_vts_atrt(table_of(b));
    EXPECT_EQ(a.cut, TitleSetCut::record);
    EXPECT_EQ(a.cut_at, 12u);
    EXPECT_TRUE(a.records.empty());
  }
  {  // Two countries, the second's pointer cut.
    auto b = ptl_mait_bytes({"US", "DE"}, 1);
    b.resize(8 + 8 + 4);
    const PtlMait m = read_ptl_mait(table_of(b, 88));
    EXPECT_TRUE(m.cut());
    ASSERT_EQ(m.entries.size(), 1u);
    EXPECT_EQ(m.entries[0].code[0], 'U');
    EXPECT_EQ(ptl_mait_pointer_offset(2), 16u);
  }
  {
    const TxtdtMg whole = read_txtdt_mg(table_of(txtdt_mg_bytes("DVDVIDEO-TXT")));
    EXPECT_TRUE(whole.header_held);
    EXPECT_EQ(whole.id, "DVDVIDEO-TXT");
    EXPECT_EQ(whole.language_units, 1);
    auto cut = txtdt_mg_bytes("DVDVIDEO-TXT");
    cut.resize(16);
    EXPECT_FALSE(read_txtdt_mg(table_of(cut, 48)).header_held);
  }
}

// Our flags in the order the libdvdread reader gives them.
DvdreadMultichannel flags_of(const MultichannelAudio& a) {
  return {a.ch0_guide_melody,   a.ch1_guide_melody,   a.ch2_guide_vocal_1, a.ch2_guide_vocal_2,
          a.ch2_guide_melody_1, a.ch2_guide_melody_2, a.ch3_guide_vocal_1, a.ch3_guide_vocal_2,
          a.ch3_guide_melody_a, a.ch3_sound_effect_a, a.ch4_guide_vocal_1, a.ch4_guide_vocal_2,
          a.ch4_guide_melody_b, a.ch4_sound_effect_b};
}

// dvdauthor writes the 8 multichannel entries as zeros; with every flag set
// one by one in a copy of the disc (and the bits around them set too, which
// no flag takes), the struct reads each flag where libdvdread does.
TEST(TypedTables, MultichannelEntriesReadAsLibdvdreadReadsThem) {
  TempDir dir;
  std::filesystem::copy(std::string(QUILLON_TEST_DATA) + "/sample", dir.path(),
                        std::filesystem::copy_options::recursive);
  const std::string ifo = dir.path() + "/VIDEO_TS/VTS_01_0.IFO";
  for (int round = 0; round <= 2; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto bytes = read_file_bytes(ifo);
    if (round > 0)
      for (std::size_t e = 0; e < vtsi::kMultichannelEntries; ++e) {
        std::uint8_t* entry = &bytes[vtsi::kMultichannel + e * vtsi::kMultichannelEntry];
        // Round 1: entry e holds flags e and e + 8 (bit by bit over bytes 0-4);
        // round 2: every bit of bytes 0-4 but those two, and the 19 bytes after them.
        constexpr std::pair<int, int> kBits[14] = {{0, 0}, {1, 0}, {2, 3}, {2, 2}, {2, 1},
                                                   {2, 0}, {3, 3}, {3, 2}, {3, 1}, {3, 0},
                                                   {4, 3}, {4, 2}, {4, 1}, {4, 0}};
        std::fill(entry, entry + vtsi::kMultichannelEntry, round == 2 ? 0xff : 0);
        for (std::size_t f : {e, e + 8}) {
          if (f >= 14) continue;
          const auto [byte, bit] = kBits[f];
          entry[byte] = static_cast<std::uint8_t>(entry[byte] ^ (1u << bit));
        }
      }
    write_bytes(ifo, bytes);
    const auto peer = read_dvdread_multichannel(dir.path(), 1);
    if (!peer.error.empty()) GTEST_SKIP() << peer.error;
    const VtsiMat m = read_vtsi_mat(Bytes(bytes).first(vtsi::kSectorBytes));
    ASSERT_EQ(m.multichannel.size(), peer.entries.size());
    for (std::size_t e = 0; e < peer.entries.size(); ++e) {
      EXPECT_EQ(flags_of(m.multichannel[e]), peer.entries[e]) << "entry " << e + 1;
      EXPECT_TRUE(std::equal(
          m.multichannel[e].bytes.begin(), m.multichannel[e].bytes.end(),
          bytes.begin() +
              static_cast<std::ptrdiff_t>(vtsi::kMultichannel + e * vtsi::kMultichannelEntry)));
    }
    if (round == 0) {
      for (const MultichannelAudio& a : m.multichannel) EXPECT_EQ(a, MultichannelAudio{});
    }
  }
}

}  // namespace
}  // namespace quillon::test
