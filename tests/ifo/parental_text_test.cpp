// The parental management table (VMG_MAIT) and the text data manager
// (VMG_TXTDT_MGI), which dvdauthor never writes: hand-made tables shown and
// disassembled, left out of an assembled IFO with a word, and cut tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ifo/vmgi_mat.h"
#include "platform/format.h"
#include "tables_fixture.h"

namespace quillon::test {
namespace {

std::vector<std::uint8_t> sample_with_both() {
  return vmg_with_tables(read_file_bytes(sample_path("VIDEO_TS.IFO")),
                         {{vmgi::kPtlMaitSa, ptl_mait_bytes({"US", "DE"}, 1)},
                          {vmgi::kTxtdtMgSa, txtdt_mg_bytes("DVDVIDEO-TXT")}});
}

TEST(ParentalAndText, ContentsPageDetailsAndDisassembly) {
  TestSession t;
  auto ifo = sample_with_both();
  const std::string path = t.dir.file("VIDEO_TS.IFO");
  write_bytes(path, ifo);
  open_path(t.session(), path, false);
  ASSERT_EQ(t.lines().size(), 10u);
  EXPECT_EQ(t.lines()[5], "VMG_MAIT IFO File: Parental Management Information Table");
  EXPECT_EQ(t.lines()[7], "VMG_TXTDT_MGI IFO File: Text Dataa Manager information");

  // Two countries, eight levels of two masks each: 8 + 16 + 2 * 32 bytes; one text
  // language unit: 20 + 8 + 20 bytes.
  EXPECT_EQ(table_view(t, ifo, "VMG_MAIT"),
            (std::vector<std::string>{
                "Number of Countries: 2", "Number of Video Title Sets: 1",
                "End byte address of PTL_MAIT table: 87", "  Country Code of 1: US",
                "  Start byte address of PTL_MAI of 1: 24", "  Country Code of 2: DE",
                "  Start byte address of PTL_MAI of 2: 56"}));
  EXPECT_EQ(table_view(t, ifo, "VMG_TXTDT"),
            (std::vector<std::string>{"Number of Text Language Units 1",
                                      "End byte address of VMG_TXTDT_MGI table: 47"}));
  EXPECT_FALSE(t.session().ifo.table_cut);

  ProfileFile p = disassembly(t, ifo, "VIDEO_TS");
  EXPECT_EQ(captions(t.shell), std::vector<std::string>{});
  EXPECT_EQ(section_lines(p, "ptl_mait"),
            (std::vector<std::string>{"cty_ns=2", "vts_ns=1", "ptl_maait_ea=87",
                                      "ptl_mai_srp01_cty_cd=US", "ptl_mai_srp01_ptl_mai_sa=24",
                                      "ptl_mai_srp02_cty_cd=DE", "ptl_mai_srp02_ptl_mai_sa=56"}));
  // An identifier of 12 characters without a zero byte is written as exactly those.
  EXPECT_EQ(section_lines(p, "txtdt_mg"),
            (std::vector<std::string>{"txtdt_id=DVDVIDEO-TXT", "txtdt_lu_ns=1", "txtdt_mg_ea=47"}));
}

TEST(ParentalAndText, AssemblyLeavesBothOutSaysSoAndKeepsTheOtherTables) {
  TestSession t;
  auto ifo = sample_with_both();
  ProfileFile p = disassembly(t, ifo, "VIDEO_TS");
  const std::string list = t.dir.file("VIDEO_TS.INI");
  const std::string object = t.dir.file("OUT/VIDEO_TS.IFO");
  std::filesystem::create_directories(t.dir.file("OUT"));
  t.shell.messages.clear();
  t.listing().clear();
  ASSERT_EQ(assemble(t, list, object), AssemblyResult::written);
  // Said in the assembly's lines, not in a message: the assembly did its job.
  EXPECT_EQ(captions(t.shell), std::vector<std::string>{});
  const auto& l = t.lines();
  for (const char* line : {"Left out of VIDEO_TS.IFO: VMG_MAIT (not assembled by design)",
                           "Left out of VIDEO_TS.IFO: VMG_TXTDT (not assembled by design)"})
    EXPECT_NE(std::find(l.begin(), l.end(), line), l.end()) << line;
  auto out = read_file_bytes(object);
  EXPECT_EQ(be32_at(out, vmgi::kPtlMaitSa), 0u);
  EXPECT_EQ(be32_at(out, vmgi::kTxtdtMgSa), 0u);
  auto sample = read_file_bytes(sample_path("VIDEO_TS.IFO"));
  for (std::size_t sa : {vmgi::kTtSrptSa, vmgi::kVtsAtrtSa})
    EXPECT_EQ(table_in(out, sa), table_in(sample, sa)) << sa;
}

TEST(ParentalAndText, CutTablesShowWhatLiesInside) {
  TestSession t;
  // Three countries in a table whose end address holds two search pointers.
  auto mait = ptl_mait_bytes({"US", "DE"}, 1);
  put_be16(mait, 0, 3);
  put_be32(mait, 4, 23);
  auto ifo =
      vmg_with_tables(read_file_bytes(sample_path("VIDEO_TS.IFO")), {{vmgi::kPtlMaitSa, mait}});
  auto lines = table_view(t, ifo, "VMG_MAIT");
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6], "  Start byte address of PTL_MAI of 2: 56");
  EXPECT_EQ(lines[7],
            "  The table ends after 24 bytes; the search pointer of country 3 at byte 24 lies "
            "beyond it");
  ProfileFile p = disassembly(t, ifo, "VIDEO_TS");
  EXPECT_EQ(p.keys("ptl_mait").size(), 7u);
  EXPECT_EQ(captions(t.shell),
            std::vector<std::string>{"IFO disassembler error!: In [ptl_mait]: The table ends "
                                     "after 24 bytes; ptl_mai_srp03_cty_cd at byte 24 lies "
                                     "beyond it"});

  // A text data manager whose header the file cuts.
  auto text = vmg_with_tables(read_file_bytes(sample_path("VIDEO_TS.IFO")),
                              {{vmgi::kTxtdtMgSa, txtdt_mg_bytes("DVDVIDEO-TXT")}});
  text.resize(text.size() - 2048 + 10);
  lines = table_view(t, text, "VMG_TXTDT");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("10 bytes into the table; the table header at byte 0"), std::string::npos)
      << lines[0];
}

// Wherever the file ends in the parental table, the disassembly writes the
// header's and each country's keys as their bytes give them, as far as they
// go (a pointer's keys take 6 of its 8 bytes), and names the first beyond.
TEST(ParentalAndText, ParentalKeysAsTheirBytesSayWhereverTheFileEnds) {
  TestSession t;
  const auto table = ptl_mait_bytes({"de", "u\x01", std::string("\0x", 2)}, 1);
  auto vmg =
      vmg_with_tables(read_file_bytes(sample_path("VIDEO_TS.IFO")), {{vmgi::kPtlMaitSa, table}});
  const std::size_t at = std::size_t{get_be32(vmg, vmgi::kPtlMaitSa)} * 2048;
  for (std::size_t i = 0; i < 3; ++i) put_be16(vmg, at + 8 + 8 * i + 4, 0x1234u * (i + 1));
  struct Field {
    std::size_t offset, width;
    std::string key;
    const char* code = nullptr;  // a country code's value, as the view shows it
  };
  std::vector<Field> fields = {{0, 2, "cty_ns"}, {2, 2, "vts_ns"}, {4, 4, "ptl_maait_ea"}};
  const char* codes[] = {"de", "x7501", "x0078"};
  for (std::size_t n = 1; n <= 3; ++n) {
    fields.push_back({8 * n, 2, format("ptl_mai_srp%02zu_cty_cd", n), codes[n - 1]});
    fields.push_back({8 * n + 4, 2, format("ptl_mai_srp%02zu_ptl_mai_sa", n)});
  }
  for (std::size_t held = 0; held <= 8 + 3 * 8 + 2; ++held) {
    SCOPED_TRACE("the file ends " + std::to_string(held) + " bytes into the table");
    std::vector<std::uint8_t> file(vmg.begin(),
                                   vmg.begin() + static_cast<std::ptrdiff_t>(at + held));
    const ProfileFile list = disassembly(t, file, "VIDEO_TS");
    std::vector<std::string> expected;
    std::string beyond;
    for (const Field& f : fields) {
      if (f.offset + f.width > held) {
        beyond = f.key;
        break;
      }
      const std::uint8_t* b = &file[at + f.offset];
      std::uint32_t v = 0;
      for (std::size_t i = 0; i < f.width; ++i) v = v << 8 | b[i];
      expected.push_back(f.key + "=" +
                         (f.code         ? std::string(f.code)
                          : f.width == 4 ? format("%d", static_cast<std::int32_t>(v))
                                         : format("%u", v)));
    }
    EXPECT_EQ(section_lines(list, "ptl_mait"), expected);
    expect_stop(messages_about(t.shell, {"[ptl_mait]"}),
                beyond.empty() ? "" : " " + beyond + " at byte");
  }
}

// The text data manager's header keys as its bytes give them, wherever the file ends in it.
TEST(ParentalAndText, TextHeaderKeysAsTheirBytesSayWhereverTheFileEnds) {
  TestSession t;
  auto vmg = vmg_with_tables(read_file_bytes(sample_path("VIDEO_TS.IFO")),
                             {{vmgi::kTxtdtMgSa, txtdt_mg_bytes("DVD text\x01")}});
  const std::size_t at = std::size_t{get_be32(vmg, vmgi::kTxtdtMgSa)} * 2048;
  put_be16(vmg, at + 14, 0x8002);
  for (std::size_t held = 0; held <= 21; ++held) {
    SCOPED_TRACE("the file ends " + std::to_string(held) + " bytes into the table");
    std::vector<std::uint8_t> file(vmg.begin(),
                                   vmg.begin() + static_cast<std::ptrdiff_t>(at + held));
    const ProfileFile list = disassembly(t, file, "VIDEO_TS");
    std::vector<std::string> expected;
    // Each field with its value, in the order the disassembly walks them.
    const std::pair<std::size_t, std::string> fields[] = {
        {12, "txtdt_id=DVD text\\x01"},
        {16, "txtdt_lu_ns=32770"},
        {20, format("txtdt_mg_ea=%u", get_be32(vmg, at + 16))}};
    std::string beyond;
    for (const auto& [end, line] : fields) {
      if (held < end) {
        beyond = line.substr(0, line.find('='));
        break;
      }
      expected.push_back(line);
    }
    EXPECT_EQ(section_lines(list, "txtdt_mg"), expected);
    expect_stop(messages_about(t.shell, {"[txtdt_mg]"}),
                beyond.empty() ? "" : " " + beyond + " at byte");
  }
}

}  // namespace
}  // namespace quillon::test
