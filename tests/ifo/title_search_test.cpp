// The title search pointer table of the video manager (VMG_PTT_SRPTI) and the
// part-of-title search pointer table of a title set (PTT_SRPTI): sizes and
// placement of assembled tables, value notations, missing and malformed keys,
// the views and disassembly of real and cut tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "platform/format.h"
#include "tables_fixture.h"

namespace quillon::test {
namespace {

// A video manager list file whose attribute table is absent without a word.
std::string vmg_text(const std::string& extra) {
  return vmg_list_text("[vts_atrt]\nvts_ns=0\n" + extra);
}

// The keys of n titles of the section "vmg_ptt_srpt", title i in title set i.
std::string titles_text(int n, const std::string& first_type = "x3c") {
  std::string text = "[vmg_ptt_srpt]\nvts_ttu_ns=" + std::to_string(n) + "\n";
  for (int i = 1; i <= n; ++i) {
    std::string k = format("%02d", i);
    text += "tt_pb_ty" + k + "=" + (i == 1 ? first_type : "x3c") + "\n";
    text += "tt_agl_ns" + k + "=1\ntt_ptt_ns" + k + "=3\ntt_ptl_id_fld" + k + "=0\n";
    text += "vtsn" + k + "=" + std::to_string(i) + "\nvts_ttn" + k + "=1\nvts_sa" + k + "=70\n";
  }
  return text;
}

TEST(TitleSearchAssembly, SizeFollowsTheTitleCountAndTheTableTakesTheFirstFreeSector) {
  TestSession t;
  struct Case {
    int titles;
    std::uint32_t bytes, sectors;
  };
  for (Case k : {Case{1, 20, 1}, Case{3, 44, 1}, Case{170, 2048, 1}, Case{171, 2060, 2}}) {
    auto a = assemble_text(t, "VIDEO_TS", vmg_text(titles_text(k.titles)));
    ASSERT_EQ(a.result, AssemblyResult::written) << k.titles;
    EXPECT_EQ(captions(t.shell), std::vector<std::string>{}) << k.titles;
    EXPECT_EQ(be32_at(a.ifo, vmgi::kTtSrptSa), 1u);
    auto tab = table_in(a.ifo, vmgi::kTtSrptSa);
    ASSERT_EQ(tab.size(), k.bytes) << k.titles;
    EXPECT_EQ(get_be16(tab, 0), k.titles);
    EXPECT_EQ(get_be32(tab, 4), k.bytes - 1);
    // The IFO ends right behind the table's sectors.
    EXPECT_EQ(be32_at(a.ifo, vmgi::kVmgiEa), k.sectors);
    EXPECT_EQ(a.ifo.size(), 2048u * (1 + k.sectors));
  }
}

TEST(TitleSearchAssembly, ValueNotationsOfAnEntry) {
  TestSession t;
  struct Case {
    const char* type;
    std::uint8_t byte;
  };
  // The leading "x" is optional, as for every hex value.
  for (Case k : {Case{"x3c", 0x3c}, Case{"3c", 0x3c}, Case{"x3C", 0x3c}, Case{"x01", 0x01}}) {
    auto a =
        assemble_text(t, "VIDEO_TS",
                      vmg_text("[vmg_ptt_srpt]\nvts_ttu_ns=1\ntt_pb_ty01=" + std::string(k.type) +
                               "\ntt_agl_ns01=2\ntt_ptt_ns01=300\ntt_ptl_id_fld01=258\nvtsn01=4\n"
                               "vts_ttn01=5\nvts_sa01=65539\n"));
    auto tab = table_in(a.ifo, vmgi::kTtSrptSa);
    std::vector<std::uint8_t> expected = {0,    1,    0, 0, 0, 0, 0, 19, k.byte, 2,
                                          0x01, 0x2c, 1, 2, 4, 5, 0, 1,  0,      3};
    EXPECT_EQ(tab, expected) << k.type;
  }
}

TEST(TitleSearchAssembly, MissingAndMalformedKeys) {
  TestSession t;
  // Without its count the table is absent; the rest of the IFO is assembled.
  auto none = assemble_text(t, "VIDEO_TS", vmg_text("[vmg_ptt_srpt]\nvts_sa01=70\n"));
  EXPECT_EQ(none.result, AssemblyResult::written);
  EXPECT_EQ(
      captions(t.shell),
      std::vector<std::string>{"Statement missing in vmg_ptt_srpt!: vts_ttu_ns in [vmg_ptt_srpt]"});
  EXPECT_EQ(be32_at(none.ifo, vmgi::kTtSrptSa), 0u);

  // The first missing key ends the table: title 2 keeps what was read before
  // it, title 3 is left out, and the count says 2.
  std::string three = titles_text(3);
  three.replace(three.find("vts_sa02=70\n"), 12, "");
  auto cut = assemble_text(t, "VIDEO_TS", vmg_text(three));
  EXPECT_EQ(
      captions(t.shell),
      std::vector<std::string>{"Statement missing in vmg_ptt_srpt!: vts_sa02 in [vmg_ptt_srpt]"});
  auto tab = table_in(cut.ifo, vmgi::kTtSrptSa);
  ASSERT_EQ(tab.size(), 8u + 2 * 12);
  EXPECT_EQ(get_be16(tab, 0), 2);
  EXPECT_EQ(tab[8 + 12 + 6], 2);             // title 2's title set number was read
  EXPECT_EQ(get_be32(tab, 8 + 12 + 8), 0u);  // its start sector was not

  // A value that is not a number is reported with section, key and value and
  // leaves its field 0; reading goes on.
  std::string bad = titles_text(2);
  bad.replace(bad.find("tt_agl_ns01=1"), 13, "tt_agl_ns01=zz");
  auto typo = assemble_text(t, "VIDEO_TS", vmg_text(bad));
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].caption, "Syntax error!");
  EXPECT_NE(t.shell.messages[0].text.find("vmg_ptt_srpt"), std::string::npos);
  EXPECT_NE(t.shell.messages[0].text.find("tt_agl_ns01"), std::string::npos);
  EXPECT_NE(t.shell.messages[0].text.find("zz"), std::string::npos);
  tab = table_in(typo.ifo, vmgi::kTtSrptSa);
  ASSERT_EQ(tab.size(), 32u);
  EXPECT_EQ(tab[8 + 1], 0);
  EXPECT_EQ(tab[8 + 12 + 1], 1);

  // More titles than the 16-bit count holds: the reader says so and reads
  // up to what the field holds (here it ends at the first missing key).
  auto many = assemble_text(t, "VIDEO_TS",
                            vmg_text(titles_text(1).replace(titles_text(1).find("vts_ttu_ns=1"), 12,
                                                            "vts_ttu_ns=70000")));
  ASSERT_EQ(t.shell.messages.size(), 2u);
  EXPECT_EQ(t.shell.messages[0].caption, "IFO assembler error!");
  EXPECT_NE(t.shell.messages[0].text.find("at most 65535"), std::string::npos)
      << t.shell.messages[0].text;
  EXPECT_EQ(captions(t.shell)[1],
            "Statement missing in vmg_ptt_srpt!: tt_pb_ty02 in [vmg_ptt_srpt]");
  EXPECT_EQ(get_be16(table_in(many.ifo, vmgi::kTtSrptSa), 0), 1);
}

TEST(TitleSearchView, SampleTableAndItsDisassembly) {
  TestSession t;
  auto ifo = read_file_bytes(sample_path("VIDEO_TS.IFO"));
  std::vector<std::string> expected = {
      "Number of Title Unit Serch Pointers TTUs in the VTS: 1",
      "End byte address of PTT_SRPT table: 19",
      "    Title set 1: Title playback type: 3c",
      "    Title set 1: Number of angles: 1",
      "    Title set 1: Number of PTTs: 3",
      "    Title set 1: Parental ID field: 0",
      "    Title set 1: Title set number: 1",
      "    Title set 1: VTS_TTN: 1",
      "    Title set 1: Title set starting sector number: 70",
  };
  EXPECT_EQ(table_view(t, ifo, "VMG_PTT"), expected);
  ProfileFile p = disassembly(t, ifo, "VIDEO_TS");
  EXPECT_EQ(section_lines(p, "vmg_ptt_srpt"),
            (std::vector<std::string>{"vts_ttu_ns=1", "vts_ptt_srpt_ea=19", "tt_pb_ty01=x3c",
                                      "tt_agl_ns01=1", "tt_ptt_ns01=3", "tt_ptl_id_fld01=0",
                                      "vtsn01=1", "vts_ttn01=1", "vts_sa01=70"}));
}

TEST(TitleSearchView, CountsBeyondTheTableOrTheFileShowWhatLiesInsideAndWhereItIsCut) {
  TestSession t;
  auto ifo = read_file_bytes(sample_path("VIDEO_TS.IFO"));
  const std::size_t at = 2048 * get_be32(ifo, vmgi::kTtSrptSa);
  // Five titles in a table whose end address holds one.
  auto five = ifo;
  put_be16(five, at, 5);
  auto lines = table_view(t, five, "VMG_PTT");
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "Number of Title Unit Serch Pointers TTUs in the VTS: 5");
  EXPECT_EQ(lines[9], "  The table ends after 20 bytes; title 2 at byte 20 lies beyond it");
  EXPECT_TRUE(t.session().ifo.table_cut);
  disassembly(t, five, "VIDEO_TS");
  EXPECT_EQ(captions(t.shell),
            std::vector<std::string>{"IFO disassembler error!: In [vmg_ptt_srpt]: The table ends "
                                     "after 20 bytes; tt_pb_ty02 at byte 20 lies beyond it"});

  // The file ends inside the table: nothing from beyond it, no zeros as data.
  std::vector<std::uint8_t> cut(ifo.begin(), ifo.begin() + static_cast<std::ptrdiff_t>(at + 14));
  lines = table_view(t, cut, "VMG_PTT");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "  The file ends after " + std::to_string(at + 14) +
                          " bytes, 14 bytes into the table; title 1 at byte 8 lies beyond it");
  // And the table that lies wholly beyond the end of the file.
  std::vector<std::uint8_t> short_file(ifo.begin(), ifo.begin() + 2048);
  lines = table_view(t, short_file, "VMG_PTT");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("  The file ends after 2048 bytes, 0 bytes into the table", 0), 0u)
      << lines[0];
}

// Wherever the file ends in the table, the disassembly writes each title's
// keys as its entry's bytes give them, as far as they go, and names the
// first field beyond them.
TEST(TitleSearchDisassembly, EntriesAsTheirBytesSayWhereverTheFileEnds) {
  TestSession t;
  auto ifo = read_file_bytes(sample_path("VIDEO_TS.IFO"));
  const std::size_t at = 2048 * get_be32(ifo, vmgi::kTtSrptSa);
  put_be16(ifo, at, 3);
  put_be32(ifo, at + 4, 8 + 3 * 12 - 1);
  std::mt19937 rng(12);
  for (std::size_t i = 8; i < 8 + 3 * 12; ++i) ifo[at + i] = static_cast<std::uint8_t>(rng());
  struct Field {
    std::size_t offset, width;
    const char* key;
  };
  const Field fields[] = {{0, 1, "tt_pb_ty"},      {1, 1, "tt_agl_ns"}, {2, 2, "tt_ptt_ns"},
                          {4, 2, "tt_ptl_id_fld"}, {6, 1, "vtsn"},      {7, 1, "vts_ttn"},
                          {8, 4, "vts_sa"}};
  for (std::size_t held = 0; held <= 8 + 3 * 12; ++held) {
    SCOPED_TRACE("the file ends " + std::to_string(held) + " bytes into the table");
    std::vector<std::uint8_t> file(ifo.begin(),
                                   ifo.begin() + static_cast<std::ptrdiff_t>(at + held));
    const ProfileFile list = disassembly(t, file, "VIDEO_TS");
    std::vector<std::string> expected;
    std::string beyond = held < 8 ? "vts_ttu_ns" : "";
    if (held >= 8) {
      expected = {"vts_ttu_ns=3", "vts_ptt_srpt_ea=43"};
      for (std::size_t n = 1; n <= 3 && beyond.empty(); ++n)
        for (const Field& f : fields) {
          const std::size_t off = 8 + 12 * (n - 1) + f.offset;
          const std::string key = format("%s%02zu", f.key, n);
          if (off + f.width > held) {
            beyond = key;
            break;
          }
          std::uint32_t v = 0;
          for (std::size_t i = 0; i < f.width; ++i) v = v << 8 | file[at + off + i];
          expected.push_back(key + "=" +
                             (f.offset == 0  ? format("x%02x", v)
                              : f.width == 4 ? format("%d", static_cast<std::int32_t>(v))
                                             : format("%u", v)));
        }
    }
    EXPECT_EQ(section_lines(list, "vmg_ptt_srpt"), expected);
    expect_stop(messages_about(t.shell, {"[vmg_ptt_srpt]"}),
                beyond.empty() ? "" : " " + beyond + " at byte");
  }
}

// ---- VTS_PTT_SRPT -------------------------------------------------------------

std::string units_text(const std::string& body) {
  return vts_list_text("[vts_ptt_srpt]\n" + body);
}

std::vector<std::uint8_t> entry(int pgcn, int pgn) {
  return {static_cast<std::uint8_t>(pgcn >> 8), static_cast<std::uint8_t>(pgcn), 0,
          static_cast<std::uint8_t>(pgn)};
}

TEST(PartOfTitleAssembly, OffsetsEndAddressAndSizeFollowTheUnitsAndTheirEntries) {
  TestSession t;
  struct Case {
    const char* body;
    std::vector<std::uint32_t> offsets;
    std::uint32_t end_address;
  };
  const Case cases[] = {
      {"vts_ttu_ns=1\nttu_sa01=12\nptt_srp_pgcn_001_001=true\nptt_srp_pgcn_001_002=true\n"
       "ptt_srp_pgcn_001_003=true\nptt_srp_pgcn_001_004=true\nptt_srp_pgcn_001_005=true\n",
       {12},
       31},
      {"vts_ttu_ns=2\nttu_sa01=16\nptt_srp_pgcn_001_001=true\nptt_srp_pgcn_001_002=true\n"
       "ptt_srp_pgcn_001_003=true\nttu_sa02=28\nptt_srp_pgcn_002_001=true\n"
       "ptt_srp_pgcn_002_002=true\n",
       {16, 28},
       35},
      {"vts_ttu_ns=0\n", {}, 7},
  };
  for (const Case& k : cases) {
    auto a = assemble_text(t, "VTS_01_0", units_text(k.body));
    ASSERT_EQ(a.result, AssemblyResult::written);
    EXPECT_EQ(captions(t.shell), std::vector<std::string>{});
    EXPECT_EQ(be32_at(a.ifo, vtsi::kPttSrptSa), 1u);
    auto tab = table_in(a.ifo, vtsi::kPttSrptSa);
    ASSERT_EQ(tab.size(), k.end_address + 1) << k.body;
    EXPECT_EQ(get_be16(tab, 0), k.offsets.size());
    for (std::size_t i = 0; i < k.offsets.size(); ++i)
      EXPECT_EQ(get_be32(tab, 8 + 4 * i), k.offsets[i]) << k.body;
  }
}

TEST(PartOfTitleAssembly, EntriesAreTheKeysBetweenTheirUnitsStartKeys) {
  TestSession t;
  // Title 1 on PGC 1 from program 1; title 2 on PGC 3 with chapters at
  // programs 1 and 3, as dvdauthor writes a title whose chapters skip a program.
  auto a = assemble_text(t, "VTS_01_0",
                         units_text("vts_ttu_ns=2\nttu_sa01=16\nptt_srp_pgcn_001_001=true\n"
                                    "ttu_sa02=20\nptt_srp_pgcn_003_001=true\n"
                                    "ptt_srp_pgcn_003_003=true\n"));
  EXPECT_EQ(captions(t.shell), std::vector<std::string>{});
  std::vector<std::uint8_t> expected = {0, 2, 0, 0, 0, 0, 0, 27, 0, 0, 0, 16, 0, 0, 0, 20};
  for (auto e : {entry(1, 1), entry(3, 1), entry(3, 3)})
    expected.insert(expected.end(), e.begin(), e.end());
  EXPECT_EQ(table_in(a.ifo, vtsi::kPttSrptSa), expected);

  // Disassembled again, the same keys in the same order.
  ProfileFile p = disassembly(t, a.ifo, "VTS_01_0");
  EXPECT_EQ(section_lines(p, "vts_ptt_srpt"),
            (std::vector<std::string>{"vts_ttu_ns=2", "vts_ptt_srpt_ea=27", "ttu_sa01=16",
                                      "ptt_srp_pgcn_001_001=true", "ttu_sa02=20",
                                      "ptt_srp_pgcn_003_001=true", "ptt_srp_pgcn_003_003=true"}));
}

TEST(PartOfTitleAssembly, TitlesThatShareAProgramKeepTheirOwnEntries) {
  TestSession t;
  // Title 2 begins at chapter 2 of title 1's chain: the key of (1, 2) stands in both units.
  const std::string body =
      "vts_ttu_ns=2\nttu_sa01=16\nptt_srp_pgcn_001_001=true\nptt_srp_pgcn_001_002=true\n"
      "ttu_sa02=24\nptt_srp_pgcn_001_002=true\nptt_srp_pgcn_001_003=true\n";
  auto a = assemble_text(t, "VTS_01_0", units_text(body));
  EXPECT_EQ(captions(t.shell), std::vector<std::string>{});
  std::vector<std::uint8_t> expected = {0, 2, 0, 0, 0, 0, 0, 31, 0, 0, 0, 16, 0, 0, 0, 24};
  for (auto e : {entry(1, 1), entry(1, 2), entry(1, 2), entry(1, 3)})
    expected.insert(expected.end(), e.begin(), e.end());
  EXPECT_EQ(table_in(a.ifo, vtsi::kPttSrptSa), expected);

  ProfileFile p = disassembly(t, a.ifo, "VTS_01_0");
  EXPECT_EQ(section_lines(p, "vts_ptt_srpt"),
            (std::vector<std::string>{"vts_ttu_ns=2", "vts_ptt_srpt_ea=31", "ttu_sa01=16",
                                      "ptt_srp_pgcn_001_001=true", "ptt_srp_pgcn_001_002=true",
                                      "ttu_sa02=24", "ptt_srp_pgcn_001_002=true",
                                      "ptt_srp_pgcn_001_003=true"}));
}

TEST(PartOfTitleAssembly, UnitsWithoutStartKeysMissingCountAndFieldsTooNarrow) {
  TestSession t;
  // Without its ttu_saNN key a unit takes the keys of its own number, PGN 1, 2, ...
  // up to the first gap.
  auto plain = assemble_text(t, "VTS_01_0",
                             units_text("vts_ttu_ns=1\nptt_srp_pgcn_001_001=true\n"
                                        "ptt_srp_pgcn_001_003=true\n"));
  auto tab = table_in(plain.ifo, vtsi::kPttSrptSa);
  ASSERT_EQ(tab.size(), 16u);
  EXPECT_EQ(std::vector<std::uint8_t>(tab.begin() + 12, tab.end()), entry(1, 1));

  auto none = assemble_text(t, "VTS_01_0", units_text("ttu_sa01=12\n"));
  EXPECT_EQ(captions(t.shell),
            std::vector<std::string>{"IFO assembler error!: vts_ttu_ns in [vts_ptt_srpt]"});
  EXPECT_EQ(be32_at(none.ifo, vtsi::kPttSrptSa), 0u);

  // A program chain number beyond 16 bits or a program beyond 8 is said and
  // left out; a key that names no numbers is reported.
  auto wide = assemble_text(t, "VTS_01_0",
                            units_text("vts_ttu_ns=1\nttu_sa01=12\nptt_srp_pgcn_070000_001=true\n"
                                       "ptt_srp_pgcn_001_256=true\nptt_srp_pgcn_0x1_002=true\n"
                                       "ptt_srp_pgcn_001_002=true\n"));
  ASSERT_EQ(t.shell.messages.size(), 3u);
  EXPECT_NE(t.shell.messages[0].text.find("ptt_srp_pgcn_070000_001"), std::string::npos);
  EXPECT_NE(t.shell.messages[1].text.find("ptt_srp_pgcn_001_256"), std::string::npos);
  EXPECT_EQ(t.shell.messages[2].caption, "Syntax error!");
  tab = table_in(wide.ifo, vtsi::kPttSrptSa);
  ASSERT_EQ(tab.size(), 16u);
  EXPECT_EQ(std::vector<std::uint8_t>(tab.begin() + 12, tab.end()), entry(1, 2));
}

TEST(PartOfTitleView, SampleTableAndCutTables) {
  TestSession t;
  auto ifo = read_file_bytes(sample_path("VTS_01_0.IFO"));
  std::vector<std::string> expected = {
      "Number of Title Unit Serch Pointers TTUs in the VTS: 1",
      "End byte address of PTT_SRPT table: 23",
      "  Starting memory address of TTU 1: 12",
      "    Program chain number (PGCN): 1 Program number (PG): 1",
      "    Program chain number (PGCN): 1 Program number (PG): 2",
      "    Program chain number (PGCN): 1 Program number (PG): 3",
  };
  EXPECT_EQ(table_view(t, ifo, "PTT_SRPTI"), expected);
  EXPECT_FALSE(t.session().ifo.table_cut);

  // The file ends after the second entry.
  const std::size_t at = 2048 * get_be32(ifo, vtsi::kPttSrptSa);
  std::vector<std::uint8_t> cut(ifo.begin(), ifo.begin() + static_cast<std::ptrdiff_t>(at + 20));
  auto lines = table_view(t, cut, "PTT_SRPTI");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "    Program chain number (PGCN): 1 Program number (PG): 2");
  EXPECT_EQ(lines[5], "  The file ends after " + std::to_string(at + 20) +
                          " bytes, 20 bytes into the table; an entry of title unit 1 at byte 20 "
                          "lies beyond it");
  ProfileFile p = disassembly(t, cut, "VTS_01_0");
  EXPECT_EQ(p.keys("vts_ptt_srpt").size(), 5u);  // count, end address, unit, two entries
  // (The tables behind it, cut off wholly, say so too.)
  ASSERT_GE(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].caption, "IFO disassembler error!");
  EXPECT_EQ(t.shell.messages[0].text.rfind("In [vts_ptt_srpt]: The file ends after", 0), 0u)
      << t.shell.messages[0].text;

  // A unit whose start offset points past the end address.
  auto bad = ifo;
  put_be32(bad, at + 8, 40);
  lines = table_view(t, bad, "PTT_SRPTI");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3],
            "  The table ends after 24 bytes; the first entry of title unit 1 at byte 40 "
            "lies beyond it");
}

// Units whose start addresses take turns between the first entry and the end, so that every
// other unit would span all the entries again: the walk stops at the first unit that begins
// inside what came before, as the time map's does, in the view and the disassembly alike.
TEST(PartOfTitleView, UnitsSpanningTheSameEntriesStopAtTheFirstOverlap) {
  constexpr std::uint32_t kUnits = 1000, kEntries = 2000;
  const std::uint32_t first = 8 + 4 * kUnits, end = first + 4 * kEntries;
  std::vector<std::uint8_t> table;
  push_be16(table, kUnits);
  push_be16(table, 0);
  push_be32(table, end - 1);
  for (std::uint32_t n = 0; n < kUnits; ++n) push_be32(table, n % 2 ? end : first);
  for (std::uint32_t e = 0; e < kEntries; ++e) push_be32(table, 0x00010001);
  auto ifo = read_file_bytes(sample_path("VTS_01_0.IFO"));
  put_be32(ifo, vtsi::kPttSrptSa, static_cast<std::uint32_t>(ifo.size() / 2048));
  ifo.insert(ifo.end(), table.begin(), table.end());

  TestSession t;
  auto lines = table_view(t, ifo, "PTT_SRPTI");
  ASSERT_EQ(lines.size(), 2u + kUnits + kEntries + 1);
  EXPECT_EQ(lines.back(), "  Title unit 3 at byte " + std::to_string(first) +
                              " overlaps what comes before it, which ends at byte " +
                              std::to_string(end));
  EXPECT_TRUE(t.session().ifo.table_cut);

  ProfileFile p = disassembly(t, ifo, "VTS_01_0");
  // The count, the end address, three unit starts and unit 1's entries, all one key.
  EXPECT_EQ(p.keys("vts_ptt_srpt").size(), 2u + 3 + kEntries);
  std::vector<std::string> texts;
  for (const auto& m : t.shell.messages) texts.push_back(m.text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "In [vts_ptt_srpt]: " + lines.back().substr(2)),
            texts.end())
      << ::testing::PrintToString(texts);
}

}  // namespace
}  // namespace quillon::test
