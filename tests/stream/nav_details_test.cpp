// Navigation pack details: PCI and DSI lines, their order, and a DSI placed beyond the record.
#include <gtest/gtest.h>

#include "stream/decoder_fixtures.h"

namespace quillon {
namespace {

using test::put_be16;
using test::put_be32;

using test::Lines;
using test::NavPack;
using test::put_bytes;

Lines nav_lines(const NavPack& n) {
  return test::decode(n.r, sector_navigation);
}

TEST(NavDetails, PacketOrderWithTheUsualPciLength) {
  NavPack n;
  put_be32(n.r, n.p(0), 0x1234);  // nv_pck_lbn
  put_be32(n.r, n.s(0), 77);      // nv_pck_scr
  Lines l = nav_lines(n);
  // Header blocks first, then the PCI, the ISRC line and its blank, then the DSI.
  ASSERT_GE(l.size(), 4u);
  EXPECT_EQ(l[0], "  VOB Navigations Pack Details");
  EXPECT_EQ(l[2], "pack_start_code 1ba");
  int sys = test::index_of(l, "system_header_start_code 1bb");
  int pci = test::index_of(l, "PCI packet_start_code_prefix 1bf");
  int isrc = test::index_of(l, "  Recording Information ISRC is skipped");
  int dsi = test::index_of(l, "DSI packet_start_code_prefix 1bf");
  ASSERT_GT(sys, 0);
  ASSERT_GT(pci, sys);
  ASSERT_GT(isrc, pci);
  EXPECT_EQ(dsi, isrc + 2);
  EXPECT_EQ(l[isrc + 1], " ");
  EXPECT_EQ(l[pci + 1], "    packete_length 980");
  EXPECT_EQ(l[pci + 2], "    PCI sub_stream_id 0");
  EXPECT_EQ(l[pci + 4], "    nv_pck_lbn 4660 LBN of Nav pack");
  EXPECT_EQ(l[dsi + 1], "    packete_length 1018 Substream");
  EXPECT_EQ(l[dsi + 2], "    DSI sub_stream_id 1");
  // S begins at record byte 1031 for a PCI length of 980.
  EXPECT_EQ(n.s(0), 1031u);
  EXPECT_EQ(l[dsi + 4], "      nv_pck_scr 77");
  // The last line is the 32nd sub-picture sync entry; nothing reports a cut.
  EXPECT_EQ(test::count_containing(l, "Sync. Subpicture:"), 32);
  EXPECT_EQ(l.back().rfind("    Sync. Subpicture:", 0), 0u);
  EXPECT_EQ(test::count_containing(l, "****"), 0);
}

TEST(NavDetails, PciGeneralInformation) {
  NavPack n;
  put_be16(n.r, n.p(4), 0xC000);  // category: analog protection bits 11
  put_be32(n.r, n.p(8), 0x00FEDCBA);
  put_be32(n.r, n.p(12), 0x80000001);  // shown as a signed 32-bit number
  put_be32(n.r, n.p(16), 84600);
  put_be32(n.r, n.p(20), 5);
  Lines l = nav_lines(n);
  int i = test::index_of(l, "  PCI General Information");
  ASSERT_GT(i, 0);
  EXPECT_EQ(l[i + 2], "    vobu_cat 3 Category of VOBU (analog prot. sys.)");
  EXPECT_EQ(l[i + 3], "    vobu_uop_ctl fedcba User Operation control of VOBU");
  EXPECT_EQ(l[i + 4], "    vobu_s_ptm -2147483647 Start PTM of VOBU");
  EXPECT_EQ(l[i + 5], "    vobu_e_ptm 84600 End PTM of VOBU");
  EXPECT_EQ(l[i + 6], "    vobu_se_e_ptm 5 End PTM ov VOBU if Seq_End_Code");

  // Only the top two bits of the category are shown.
  put_be16(n.r, n.p(4), 0x7FFF);
  EXPECT_GE(test::index_of(nav_lines(n), "    vobu_cat 1 Category of VOBU (analog prot. sys.)"), 0);
}

TEST(NavDetails, CellElapsedTimeInBothPackets) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    const char* pci;
    const char* dsi;
  };
  const Case cases[] = {
      {{0x00, 0x01, 0x02, 0xE5},
       "    c_eltm 00:01:02.25 Cell Elapsed Time at 30 FPS",
       "      c_eltm 00:01:02.25 Cell elapse time"},
      {{0x00, 0x01, 0x02, 0x55},
       "    c_eltm 00:01:02.15 Cell Elapsed Time at 25 FPS",
       "      c_eltm 00:01:02.15 Cell elapse time"},
      {{0x00, 0x01, 0x02, 0x15},
       "    c_eltm 00:01:02.15 Cell Elapsed Time Unknown or illegal VOB Mux frame rate",
       "      c_eltm 00:01:02.15 Cell elapse time"},
      {{0x12, 0x59, 0x30, 0xA4},
       "    c_eltm 12:59:30.24 Cell Elapsed Time Unknown or illegal VOB Mux frame rate",
       "      c_eltm 12:59:30.24 Cell elapse time"},
      // BCD digits are not checked: a nibble of 10 counts as 10.
      {{0x0A, 0x00, 0x00, 0x40},
       "    c_eltm 10:00:00.00 Cell Elapsed Time at 25 FPS",
       "      c_eltm 10:00:00.00 Cell elapse time"},
  };
  for (const Case& c : cases) {
    NavPack n;
    put_bytes(n.r, n.p(24), c.bytes);
    put_bytes(n.r, n.s(28), c.bytes);
    Lines l = nav_lines(n);
    EXPECT_GE(test::index_of(l, c.pci), 0) << c.pci;
    EXPECT_GE(test::index_of(l, c.dsi), 0) << c.dsi;
  }
}

TEST(NavDetails, HighlightAndButtons) {
  NavPack n;
  put_be16(n.r, n.p(96), 1);
  put_be32(n.r, n.p(98), 48600);
  put_be16(n.r, n.p(110), 0x1234);
  n.r[n.p(112)] = 0;
  n.r[n.p(113)] = 3;
  n.r[n.p(114)] = 2;
  n.r[n.p(116)] = 1;
  n.r[n.p(117)] = 2;
  put_be32(n.r, n.p(118), 0xF0);
  put_be32(n.r, n.p(122), 0x1000F0);
  // Button 1: the rectangle 260,140 - 460,200 with colour 2 and auto action 1.
  put_bytes(n.r, n.p(142),
            {0x80 | (260 >> 4), (260 & 0xF) << 4 | (460 >> 8), 460 & 0xFF, 0x40 | (140 >> 4),
             (140 & 0xF) << 4 | (200 >> 8), 200});
  put_bytes(n.r, n.p(148), {3, 2, 1, 1});
  put_bytes(n.r, n.p(152), {0x30, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00});
  // Button 2: the bytes that give 001x003 000x001, and 15 FF for start x 1, end x 511.
  put_bytes(n.r, n.p(160), {0x00, 0x14, 0x00, 0x40, 0x3C, 0x01});
  put_bytes(n.r, n.p(178), {0x00, 0x15, 0xFF, 0x00, 0x00, 0x00});
  Lines l = nav_lines(n);

  Lines hli = test::block_after(l, "  Button Highlight Information");
  ASSERT_GE(hli.size(), 14u);
  EXPECT_EQ(hli[0], "    hli_ss 1 Status of Highlight");
  EXPECT_EQ(hli[1], "    hli_s_ptm 48600 Start PTM of Highlight");
  EXPECT_EQ(hli[4], "    btn_md: 1234 [Button Modes]");
  EXPECT_EQ(hli[5], "      btngr_ns: 1 [Button Groups]");
  EXPECT_EQ(hli[6], "      btngr1_dsp_ty: 2 [Button grp 1 display type]");
  EXPECT_EQ(hli[7], "      btngr2_dsp_ty: 3 [Button grp 2 display type]");
  EXPECT_EQ(hli[8], "      btngr3_dsp_ty: 4 [Button grp 3 display type]");
  EXPECT_EQ(hli[10], "      btn_ns: 3 [Number of buttons]");
  EXPECT_EQ(hli[11], "      nsl_btn_ns: 2 [Number of selectable buttons]");
  EXPECT_EQ(hli[12], "      fosl_btnn: 1 [Default button at start PTM]");
  EXPECT_EQ(hli[13], "      foac_btnn: 2 [Default button at termination PTM]");
  EXPECT_GE(test::index_of(l, "      btn_coli1: f0 [Selection Color Info.]"), 0);
  EXPECT_GE(test::index_of(l, "      btn_coli1: 1000f0 [Action Color Info.]"), 0);

  Lines b1 = test::block_after(l, "  Button Navigational Commands");
  ASSERT_EQ(b1.size(), 5u);
  EXPECT_EQ(b1[0], "      btn_coln: 2 [Button 1 color number]");
  EXPECT_EQ(b1[1], "      Auto action mode: 1 [Button 1 Selection/Action modes]");
  EXPECT_EQ(b1[2], "      Location: 260x140 460x200 [Button 1 coordinates]");
  EXPECT_EQ(b1[3], "      Adjacent buttons: 3 2 1 1 [to Button 1]");
  // The command's hex digits, then its description on the same line.
  EXPECT_EQ(b1[4].rfind("      Nav cmd: 3002000000010000", 0), 0u);
  EXPECT_GT(b1[4].size(), std::string("      Nav cmd: 3002000000010000").size());

  EXPECT_GE(test::index_of(l, "      btn_coln: 0 [Button 2 color number]"), 0);
  EXPECT_GE(test::index_of(l, "      Auto action mode: 1 [Button 2 Selection/Action modes]"), 0);
  EXPECT_GE(test::index_of(l, "      Location: 001x003 000x001 [Button 2 coordinates]"), 0);
  EXPECT_GE(test::index_of(l, "      Location: 001x000 511x000 [Button 3 coordinates]"), 0);
  // Exactly 18 button entries.
  EXPECT_EQ(test::count_containing(l, "coordinates]"), 18);
  EXPECT_GE(test::index_of(l, "      Location: 000x000 000x000 [Button 18 coordinates]"), 0);
}

TEST(NavDetails, NonSeamlessAngles) {
  NavPack n;
  put_be32(n.r, n.p(60), 0x80000010);
  put_be32(n.r, n.p(92), 0x7FFFFFFF);
  Lines l = nav_lines(n);
  Lines b = test::block_after(l, "  Angle Information for non-seamless play");
  ASSERT_GE(b.size(), 9u);
  EXPECT_EQ(b[0], "    VOBU #1 Before/After 1 RLBN address 16");
  EXPECT_EQ(b[8], "    VOBU #9 Before/After 0 RLBN address 2147483647");
}

TEST(NavDetails, SeamlessPlaybackAndAngles) {
  NavPack n;
  put_be32(n.r, n.s(8), 30);  // vobu_ea
  put_be16(n.r, n.s(24), 1);
  n.r[n.s(27)] = 2;
  put_be16(n.r, n.s(32), 0xA000);  // PREU and Unit Start
  put_be32(n.r, n.s(34), 9);
  put_be16(n.r, n.s(42), 12);
  put_be32(n.r, n.s(52), 11);
  put_be32(n.r, n.s(56), 22);
  put_be32(n.r, n.s(120 + 56), 99);  // last gap length, second value
  put_be32(n.r, n.s(180 + 6 * 8), 0x80000021);
  put_be16(n.r, n.s(180 + 6 * 8 + 4), 7);
  Lines l = nav_lines(n);
  EXPECT_GE(test::index_of(l, "      vobu_ea 30 End adr of VOBU"), 0);
  EXPECT_GE(test::index_of(l, "      vobu_vob_idn 1 VOB ID number"), 0);
  EXPECT_GE(test::index_of(l, "      vobu_c_idn 2 Cell ID number of VOBU"), 0);
  Lines sml = test::block_after(l, "  Seamless Playback Information SML_PBI");
  ASSERT_GE(sml.size(), 25u);
  EXPECT_EQ(sml[0], "    PREU flag 1 ");
  EXPECT_EQ(sml[1], "    ILVU flag 0 ");
  EXPECT_EQ(sml[2], "    Unit Start flag 1 ");
  EXPECT_EQ(sml[3], "    Unit End flag 0 ");
  EXPECT_EQ(sml[4], "    ilvu_ea 9 RLBN adr. of last pack in this ILVU");
  EXPECT_EQ(sml[6], "    nxt_ilvu_sz 12 Size of next ILVU in this chain");
  EXPECT_EQ(sml[9], "    vob_a_stp_ptm 1: 11 2: 22 ");
  EXPECT_EQ(sml[24], "    vob_a_gap_len 1: 0 2: 99 ");
  int i = test::index_of(l, "    agl_c 9 Location Befor/After nav pack");
  ASSERT_GT(i, 0);
  EXPECT_EQ(l[i + 1], "    agl_c 9 RLBN 33 Next ILVU of this angle");
  EXPECT_EQ(l[i + 2], "    agl_c 9 Size 7 Length of ILVU of this angle");
  EXPECT_EQ(l[i + 3], " ");
}

TEST(NavDetails, VobuSearchEntries) {
  NavPack n;
  put_be32(n.r, n.s(234), 0x3FFFFFFF);
  put_be32(n.r, n.s(314), 0x80000010);
  put_be32(n.r, n.s(318), 0x4000001F);
  put_be32(n.r, n.s(398), 0xBFFFFFFF);
  // Forward entries hold their line number k, backward ones 100 + k, so each line names its bytes.
  for (int k = 1; k <= 19; ++k) {
    put_be32(n.r, n.s(238 + 4 * (k - 1)), static_cast<std::uint32_t>(k));
    put_be32(n.r, n.s(394 - 4 * (k - 1)), static_cast<std::uint32_t>(100 + k));
  }
  Lines l = nav_lines(n);
  Lines b = test::block_after(l, "  VOBU Search Information (VOBU_SRI)");
  ASSERT_GE(b.size(), 43u);  // no blank line stands between this table and SYNCI
  EXPECT_EQ(b[0], "    Next VOBU with video - Does not exist 3fffffff");
  EXPECT_EQ(b[1], "    Next VOBU with possible video 1 0 16");
  const char* seconds[19] = {"120.000000", "60.000000", "30.000000", "10.000000", "7.500000",
                             "7.000000",   "6.500000",  "6.000000",  "5.500000",  "5.000000",
                             "4.500000",   "4.000000",  "3.500000",  "3.000000",  "2.500000",
                             "2.000000",   "1.500000",  "1.000000",  "0.500000"};
  for (int k = 1; k <= 19; ++k) {
    EXPECT_EQ(b[1 + k], std::string("    Next VOBU ") + seconds[k - 1] +
                            " seconds from present 0 0 " + std::to_string(k));
    EXPECT_EQ(b[22 + k], std::string("    Previous VOBU ") + seconds[k - 1] +
                             " seconds from present 0 0 " + std::to_string(100 + k));
  }
  // The previous-with-possible-video address is hexadecimal.
  EXPECT_EQ(b[21], "    Previous VOBU with possible video 0 1 1f");
  EXPECT_EQ(b[22], "    Previous VOBU with video - Does not exist bfffffff");
  EXPECT_EQ(b[42], "  Synchronous Information (SYNCI)");
}

TEST(NavDetails, SynchronousInformation) {
  NavPack n;
  put_be16(n.r, n.s(402), 0x8002);
  put_be16(n.r, n.s(416), 0x7FFF);
  put_be32(n.r, n.s(418), 0x7FFFFFFF);
  put_be32(n.r, n.s(418 + 124), 0x80000005);
  Lines l = nav_lines(n);
  Lines b = test::block_after(l, "  Synchronous Information (SYNCI)");
  ASSERT_EQ(b.size(), 40u);
  EXPECT_EQ(b[0], "    Sync. Audio: Before/After flag 1, RLBN from this pack 0002");
  EXPECT_EQ(b[7], "    Sync. Audio: Before/After flag 0, RLBN from this pack 7fff");
  EXPECT_EQ(b[8], "    Sync. Subpicture: Before/After flag 0, RLBN from this pack 7fffffff");
  EXPECT_EQ(b[39], "    Sync. Subpicture: Before/After flag 1, RLBN from this pack 00000005");
}

// A PCI length that moves the DSI towards or past the end of the record: the
// lines that fit are shown, then one line says where the packet runs out.
TEST(NavDetails, DsiBeyondTheRecord) {
  struct Case {
    std::uint16_t pci_length;
    const char* last_shown;  // prefix of the last line before the cut (the ISRC line: two back)
    const char* field;       // what the cut line names; none when every field fits
  };
  const char* isrc = "  Recording Information ISRC is skipped";
  const Case cases[] = {
      // The DSI ends at record byte 44 + L + 553: 1451 is the longest PCI that lets it fit.
      {1451, "    Sync. Subpicture:", nullptr},
      {1452, "    Sync. Audio:", "synci sub-picture"},
      {1600, "  VOBU Search Information (VOBU_SRI)", "vobu_sri"},
      {1900, "    vob_a_stp_ptm", "vob_a_stp_ptm"},
      {1949, "  Seamless Playback Information SML_PBI", "sml_pbi"},
      {1990, "  Data Search Information (DSI) General Information", "dsi_gi"},
      {1998, "    packete_length", "DSI sub_stream_id"},
      {2000, "DSI packet_start_code_prefix", "DSI packete_length"},
      {2002, isrc, "DSI packet_start_code_prefix"},
      {0xFFFF, isrc, "DSI packet_start_code_prefix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pci_length);
    NavPack n(c.pci_length);
    // Fill everything after the PCI with a pattern so that cut fields would show.
    for (std::size_t i = n.p(466); i < n.r.size(); ++i) n.r[i] = static_cast<std::uint8_t>(i);
    Lines l = nav_lines(n);
    int cuts = test::count_containing(l, "runs out");
    if (!c.field) {
      EXPECT_EQ(cuts, 0);
      EXPECT_EQ(l.back().rfind(c.last_shown, 0), 0u) << l.back();
      continue;
    }
    ASSERT_EQ(cuts, 1);
    ASSERT_GE(l.size(), 3u);
    const std::string& cut = l.back();
    EXPECT_EQ(cut.rfind("**** DSI packet runs out at the end of the record (2048 bytes): ", 0), 0u)
        << cut;
    EXPECT_NE(cut.find(std::string(": ") + c.field + " at record byte"), std::string::npos) << cut;
    std::size_t back = c.last_shown == isrc ? 3 : 2;
    EXPECT_EQ(l[l.size() - back].rfind(c.last_shown, 0), 0u) << l[l.size() - back];
    test::expect_reads_only_the_record(n.r, sector_navigation, 0);
  }
}

TEST(NavDetails, NamesWhereTheCutFieldLies) {
  NavPack n(1600);  // D = 1644, S = 1651: the search table at S + 234 = 1885 needs 168 bytes
  Lines l = nav_lines(n);
  EXPECT_EQ(l.back(),
            "**** DSI packet runs out at the end of the record (2048 bytes): vobu_sri at record "
            "byte 1885 and the fields after it are not shown");
}

}  // namespace
}  // namespace quillon
