// The IFO list file: the profile-file properties the tables rely on, the "$"
// lookup convention, missing-key reports and the field rows built on them.
#include "ifo/list_file.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ifo/field_rows.h"
#include "platform/file.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::TestSession;

// The second section is begun before the first one gets its last key, so the expected text can
// tell first-written order from plain call order.
TEST(ListFile, SectionsAndKeysStandInTheOrderFirstWrittenAndRewritesReplaceInPlace) {
  TestSession t;
  IfoContext& s = t.ifo();
  std::string path = t.dir.file("VTS_01_0.INI");
  start_list_file(s, path);
  put_value(s, "vtsi_mat", "vts_id", "DVDVIDEO-VTS");
  put_value(s, "vtsi_mat", "vts_ea", "1");
  put_value(s, "vts_ptt_srpt", "vts_ttu_ns", "1");
  put_value(s, "vtsi_mat", "vern", "1.0");
  put_valuef(s, "VTSI_MAT", "VTS_EA", "%d", 77);  // another case: the same key, kept in place
  ASSERT_TRUE(save_list_file(s));
  // vern was put after [vts_ptt_srpt] had begun, yet it joins the end of [vtsi_mat]. The
  // upper-case rewrite keeps vts_ea in second place and keeps the lower-case spelling of the first
  // put.
  EXPECT_EQ(test::read_text(path),
            "[vtsi_mat]\nvts_id=DVDVIDEO-VTS\nvts_ea=77\nvern=1.0\n"
            "[vts_ptt_srpt]\nvts_ttu_ns=1\n");
  EXPECT_EQ(s.ifo.list_file_path, path);
}

TEST(ListFile, LookupsIgnoreCaseAndCutValuesAt255) {
  TestSession t;
  IfoContext& s = t.ifo();
  std::string path = t.dir.file("VIDEO_TS.INI");
  std::string long_value(300, '7');
  // The comment line, the blank line, the spaces around "=" and the CR line ends must all be
  // dropped in parsing: one space or CR left over would make the value differ from DVDVIDEO-VMG.
  test::write_text(path,
                   "; written by hand\r\n\r\n[VMGI_MAT]\r\nVMG_ID = DVDVIDEO-VMG\r\n"
                   "long=" +
                       long_value + "\r\n");
  ASSERT_TRUE(load_list_file(s, path));
  EXPECT_EQ(lookup_value(s, "vmgi_mat", "vmg_id"), "DVDVIDEO-VMG");
  EXPECT_EQ(lookup_value(s, "Vmgi_Mat", "VMG_Id"), "DVDVIDEO-VMG");
  auto cut = lookup_value(s, "vmgi_mat", "long");
  // The lookup returns an optional, so this must stop the test before the next line dereferences
  // it.
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, std::string(255, '7'));
  // Written values are cut the same way.
  put_value(s, "vmgi_mat", "written", long_value);
  EXPECT_EQ(lookup_value(s, "vmgi_mat", "written")->size(), 255u);
}

TEST(ListFile, MissingMarkerAndMissingFile) {
  TestSession t;
  IfoContext& s = t.ifo();
  std::string path = t.dir.file("VTS_01_0.INI");
  test::write_text(path, "[t]\ndollar=$\ndollar_text=$12\ninner=1$2\nempty=\nzero=0\n");
  ASSERT_TRUE(load_list_file(s, path));
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  };
  // A value counts as missing when it begins with "$", whatever follows: "$" and "$12" give
  // nullopt, while "1$2" comes back whole. An empty value is present, and so differs from an
  // absent key or an absent section.
  const Case cases[] = {
      {"t", "dollar", std::nullopt},
      {"t", "dollar_text", std::nullopt},
      {"t", "inner", "1$2"},
      {"t", "empty", ""},
      {"t", "zero", "0"},
      {"t", "absent", std::nullopt},
      {"absent", "zero", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lookup_value(s, c.section, c.key), c.value) << c.section << '/' << c.key;

  // A list file that does not exist reads as if every key were missing.
  ASSERT_TRUE(load_list_file(s, t.dir.file("NOPE.INI")));
  // The first file did hold zero=0, so nullopt here also shows that a load replaces the earlier
  // list rather than adding to it.
  EXPECT_EQ(lookup_value(s, "t", "zero"), std::nullopt);
  EXPECT_FALSE(file_exists(t.dir.file("NOPE.INI")));
}

TEST(ListFile, NothingReachesTheDiskBeforeSaveAndAFailedSaveSaysSo) {
  TestSession t;
  IfoContext& s = t.ifo();
  std::string path = t.dir.file("VTS_01_0.INI");
  test::write_text(path, "[old]\nkey=1\n");
  start_list_file(s, path);  // a disassembly begins afresh ...
  put_value(s, "vtsi_mat", "vts_id", "DVDVIDEO-VTS");
  EXPECT_EQ(test::read_text(path), "[old]\nkey=1\n");  // ... but the old file stands until saved
  // The lookup sees only the fresh list in memory, although [old] is still on the disk at this
  // point.
  EXPECT_EQ(lookup_value(s, "old", "key"), std::nullopt);
  ASSERT_TRUE(save_list_file(s));
  // The save replaces the whole file; nothing of [old] is merged in.
  EXPECT_EQ(test::read_text(path), "[vtsi_mat]\nvts_id=DVDVIDEO-VTS\n");

  // The folder is missing, but starting and putting work in memory, so the failure first shows in
  // the result of the save.
  start_list_file(s, t.dir.file("no_such_dir/VTS_01_0.INI"));
  put_value(s, "a", "b", "c");
  EXPECT_FALSE(save_list_file(s));
}

TEST(ListFile, MissingKeysAreReportedWithTheKeyAndTheTablesCaption) {
  TestSession t;
  IfoContext& s = t.ifo();
  start_list_file(s, t.dir.file("VIDEO_TS.INI"));
  put_value(s, "vmgi_mat", "vmg_ea", "5");
  EXPECT_EQ(lookup_or_report(s, "vmgi_mat", "vmg_ea", "Statement missing in vmgi_mat"), "5");
  // A key that is found reports nothing, so the single message counted below belongs to the
  // missing key.
  EXPECT_TRUE(t.shell.messages.empty());
  EXPECT_EQ(lookup_or_report(s, "vmgi_mat", "vmgi_ea", "Statement missing in vmgi_mat"),
            std::nullopt);
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].text, "vmgi_ea in [vmgi_mat]");
  EXPECT_EQ(t.shell.messages[0].caption, "Statement missing in vmgi_mat");
  EXPECT_EQ(t.shell.messages[0].type, MessageType::ok);
}

// One row of every form, as the management tables use them.
constexpr FieldRow kRows[] = {
    {0, 12, "id", FieldForm::text},
    {12, 4, "ea", FieldForm::decimal},
    {16, 1, "vern", FieldForm::version},
    {17, 4, "cat", FieldForm::hex_number},
    {21, 4, "cat_x", FieldForm::hex_number_x},
    {25, 2, "v_atr", FieldForm::hex_bytes},
    {27, 2, "v_atr_x", FieldForm::hex_bytes_x},
    {29, 8, "vlms", FieldForm::hex_groups_x},
    {37, 4, "groups", FieldForm::hex_groups},
    {41, 2, "ns", FieldForm::decimal},
    {43, 1, "n8", FieldForm::decimal},
};

TEST(FieldRows, DisassembleWritesEachFormAndAssemblyReadsItBackByteForByte) {
  TestSession t;
  IfoContext& s = t.ifo();
  // The rows cover bytes 0 to 43. The last four bytes stay zero in both arrays, so comparing them
  // whole also shows that assembly writes nothing behind the last row.
  std::array<std::uint8_t, 48> table{};
  const std::uint8_t id[] = "DVDVIDEO-VMG";
  // The literal's closing zero is left out: the id field is 12 characters without a terminator,
  // and ea begins at byte 12.
  std::copy(id, id + 12, table.begin());
  const std::uint8_t rest[] = {0xff, 0xff, 0xff, 0xfe,  // ea: prints as a negative 32-bit number
                               0x11,                    // vern
                               0x00, 0x00, 0x00, 0x3c,  // cat
                               0xde, 0xad, 0xbe, 0xef,  // cat_x
                               0x40, 0x01, 0x5a, 0xa5,  // v_atr, v_atr_x
                               0,    1,    0,    1,    0, 1, 0, 0,  // vlms
                               0x12, 0x34, 0xab, 0xcd,              // groups
                               0x01, 0x02, 0xfe};                   // ns, n8
  std::copy(std::begin(rest), std::end(rest), table.begin() + 12);
  start_list_file(s, t.dir.file("VIDEO_TS.INI"));
  const FieldSection section{
      .name = "vmgi_mat", .missing_caption = "Statement missing in vmgi_mat", .key_prefix = "p_"};
  // nullopt means that the walk reached the last row; otherwise the result names the row that the
  // bytes cut.
  EXPECT_EQ(disassemble_fields(s, section, kRows, table), std::nullopt);
  EXPECT_EQ(s.ifo.list_file.keys("vmgi_mat"),
            (std::vector<std::string>{"p_id", "p_ea", "p_vern", "p_cat", "p_cat_x", "p_v_atr",
                                      "p_v_atr_x", "p_vlms", "p_groups", "p_ns", "p_n8"}));
  struct Expect {
    const char* key;
    const char* value;
  };
  // Numbers are stored high byte first: ns 01 02 is 1 * 256 + 2 = 258. Only the four-byte decimal
  // prints signed, so ea fffffffe gives -2 while the one-byte fe gives 254. The version form
  // prints the two halves of 0x11 as 1.1.
  const Expect texts[] = {{"p_id", "DVDVIDEO-VMG"}, {"p_ea", "-2"},
                          {"p_vern", "1.1"},        {"p_cat", "0000003c"},
                          {"p_cat_x", "xdeadbeef"}, {"p_v_atr", "4001"},
                          {"p_v_atr_x", "x5aa5"},   {"p_vlms", "x0001000100010000"},
                          {"p_groups", "1234abcd"}, {"p_ns", "258"},
                          {"p_n8", "254"}};
  for (const auto& e : texts) EXPECT_EQ(lookup_value(s, "vmgi_mat", e.key), e.value) << e.key;

  // Starts zeroed, so each nonzero byte that matches must have come from the list file.
  std::array<std::uint8_t, 48> back{};
  EXPECT_EQ(assemble_fields(s, section, kRows, back), 0);
  EXPECT_EQ(back, table);
  EXPECT_TRUE(t.shell.messages.empty());
}

TEST(FieldRows, MissingKeysAreReportedAndKeepTheirFieldRowsOutsideTheBufferAreSkipped) {
  TestSession t;
  IfoContext& s = t.ifo();
  start_list_file(s, t.dir.file("VTS_01_0.INI"));
  // The key is there, but "$" makes it count as missing.
  put_value(s, "vtsi_mat", "ea", "$");
  put_value(s, "vtsi_mat", "ns", "3");
  std::array<std::uint8_t, 48> buf{};
  // A nonzero mark in the first byte of ea: in a zeroed field, a wrongly stored 0 would go
  // unnoticed.
  buf[12] = 0x99;
  // Only the id and ea rows are assembled, and the result counts the missing keys: id was never
  // put and ea is "$". ns lies outside the two rows and plays no part.
  EXPECT_EQ(
      assemble_fields(s, {.name = "vtsi_mat", .missing_caption = "Statement missing in vtsi_mat"},
                      std::span(kRows).subspan(0, 2), buf),
      2);
  ASSERT_EQ(t.shell.messages.size(), 2u);
  EXPECT_EQ(t.shell.messages[0].text, "id in [vtsi_mat]");
  EXPECT_EQ(t.shell.messages[1].text, "ea in [vtsi_mat]");
  EXPECT_EQ(t.shell.messages[1].caption, "Statement missing in vtsi_mat");
  EXPECT_EQ(buf[12], 0x99);  // a missing key leaves its field alone

  // A row beyond a short buffer neither reads nor writes outside it.
  std::array<std::uint8_t, 42> short_buf{};
  // ns takes bytes 41 and 42, and the buffer ends after byte 41. A field that is only half inside
  // is treated as wholly outside: it reads as 0 and as empty text.
  EXPECT_EQ(field_number(short_buf, kRows[9]), 0u);
  EXPECT_EQ(field_value_text(short_buf, kRows[9]), "");
  // Not even the high byte, 1, which would fit at byte 41, may be stored.
  store_field(short_buf, kRows[9], "258");
  EXPECT_EQ(short_buf, (std::array<std::uint8_t, 42>{}));
  // The same value in a row that fits is stored: ea takes bytes 12 to 15, and 258 becomes 00 00 01
  // 02.
  store_field(short_buf, kRows[1], "258");
  EXPECT_EQ(short_buf[14], 1);
  EXPECT_EQ(short_buf[15], 2);
}

}  // namespace
}  // namespace quillon
