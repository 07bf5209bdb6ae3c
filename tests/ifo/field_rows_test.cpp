// Field rows beyond the plain fields: key patterns with record and entry
// numbers, counts that decide how many entries exist, a buffer cut before a
// field, and values that are not of their field's form.
#include "ifo/field_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ifo/list_file.h"
#include "support/session_fixture.h"

namespace quillon::test {
namespace {

// A record as the attribute table has them: a 2-byte count at 0, then entries of
// 2 bytes from 2, at most 4, and a plain field behind them.
constexpr FieldRow kRecord[] = {
    {.offset = 0, .width = 2, .key = "srp%03d_ns", .form = FieldForm::decimal},
    {.offset = 2,
     .width = 2,
     .key = "srp%03d_atr%02d",
     .form = FieldForm::hex_bytes_x,
     .repeat = {.max = 4, .count_at = 0, .count_width = 2}},
    {.offset = 10, .width = 1, .key = "cat", .form = FieldForm::hex_number},
    {.offset = 11, .width = 1, .key = "fixed%d", .form = FieldForm::decimal, .repeat = {.max = 2}},
};

TEST(FieldRowKeys, RecordNumberFillsTheFirstPlaceAndTheEntryTheLast) {
  const FieldSection sec{.name = "s", .missing_caption = "m", .key_prefix = "p_", .record = 7};
  EXPECT_EQ(field_key(sec, kRecord[0], 0), "p_srp007_ns");
  EXPECT_EQ(field_key(sec, kRecord[1], 3), "p_srp007_atr03");
  EXPECT_EQ(field_key(sec, kRecord[2], 0), "p_cat");
  EXPECT_EQ(field_key(sec, kRecord[3], 12), "p_fixed12");
}

TEST(FieldRowWalkers, CountsDecideTheEntriesBothWaysAndAreCappedByTheRow) {
  TestSession t;
  IfoContext& c = t.ifo();
  start_list_file(c, t.dir.file("VIDEO_TS.INI"));
  const FieldSection sec{.name = "vts_atrt", .missing_caption = "Statement missing", .record = 2};
  // A count of 0x0102 is far more than the row holds: only its four entries exist.
  std::array<std::uint8_t, 13> rec{0x01, 0x02, 0xa1, 0xa2, 0xb1, 0xb2, 0xc1,
                                   0xc2, 0xd1, 0xd2, 0x3c, 5,    6};
  EXPECT_EQ(field_entries(kRecord[1], rec), 4u);
  EXPECT_EQ(disassemble_fields(c, sec, kRecord, rec), std::nullopt);
  EXPECT_EQ(c.ifo.list_file.keys("vts_atrt"),
            (std::vector<std::string>{"srp002_ns", "srp002_atr01", "srp002_atr02", "srp002_atr03",
                                      "srp002_atr04", "cat", "fixed1", "fixed2"}));
  EXPECT_EQ(lookup_value(c, "vts_atrt", "srp002_ns"), "258");
  EXPECT_EQ(lookup_value(c, "vts_atrt", "srp002_atr04"), "xd1d2");

  // Read back with a count of 2: the count is read first and only two entries are looked up.
  put_value(c, "vts_atrt", "srp002_ns", "2");
  std::array<std::uint8_t, 13> back{};
  EXPECT_EQ(assemble_fields(c, sec, kRecord, back), 0);
  EXPECT_EQ(back,
            (std::array<std::uint8_t, 13>{0, 2, 0xa1, 0xa2, 0xb1, 0xb2, 0, 0, 0, 0, 0x3c, 5, 6}));
  EXPECT_TRUE(t.shell.messages.empty());
}

TEST(FieldRowWalkers, DisassemblyStopsAtTheFirstFieldBeyondTheBufferAndSaysWhich) {
  TestSession t;
  IfoContext& c = t.ifo();
  start_list_file(c, t.dir.file("VIDEO_TS.INI"));
  const FieldSection sec{.name = "s", .missing_caption = "m", .record = 1};
  // The count says 3 entries; the buffer ends inside the second one.
  const std::array<std::uint8_t, 5> rec{0, 3, 0x11, 0x22, 0x33};
  auto cut = disassemble_fields(c, sec, kRecord, rec);
  ASSERT_TRUE(cut.has_value());
  EXPECT_EQ(cut->row, &kRecord[1]);
  EXPECT_EQ(cut->entry, 2u);
  EXPECT_EQ(cut->offset, 4u);
  EXPECT_EQ(c.ifo.list_file.keys("s"), (std::vector<std::string>{"srp001_ns", "srp001_atr01"}));
}

TEST(FieldRowWalkers, AValueNotOfItsFormIsReportedWithSectionKeyAndValueAndLeavesTheField) {
  TestSession t;
  IfoContext& c = t.ifo();
  start_list_file(c, t.dir.file("VIDEO_TS.INI"));
  const FieldSection sec{.name = "vts_atrt", .missing_caption = "Statement missing", .record = 1};
  put_value(c, "vts_atrt", "srp001_ns", "1");
  put_value(c, "vts_atrt", "srp001_atr01", "xzz00");  // a typo: not hex
  put_value(c, "vts_atrt", "cat", "3c");
  put_value(c, "vts_atrt", "fixed1", "abc");
  put_value(c, "vts_atrt", "fixed2", " -3");
  std::array<std::uint8_t, 13> back{};
  back[2] = 0x99;
  EXPECT_EQ(assemble_fields(c, sec, kRecord, back), 3);
  ASSERT_EQ(t.shell.messages.size(), 3u);
  EXPECT_EQ(t.shell.messages[0].text,
            "In [vts_atrt] the value xzz00 of srp001_atr01 is not a hex number");
  EXPECT_EQ(t.shell.messages[0].caption, "Syntax error!");
  EXPECT_EQ(t.shell.messages[1].text, "In [vts_atrt] the value abc of fixed1 is not a number");
  EXPECT_EQ(back[2], 0x99);  // left as it was
  EXPECT_EQ(back[10], 0x3c);
  EXPECT_EQ(back[11], 0);
  // A 1-byte field holds no -3 (it was stored as 0xfd without a word).
  EXPECT_EQ(t.shell.messages[2].text,
            "In [vts_atrt] the value  -3 of fixed2 does not fit: the field holds 0 to 255");
  EXPECT_EQ(back[12], 0);
}

TEST(FieldRowValues, WellFormedValuesPerForm) {
  struct Case {
    FieldForm form;
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {FieldForm::decimal, "258", true},
      {FieldForm::decimal, "-2", true},
      {FieldForm::decimal, "12;", true},  // what follows the digits ends the number
      {FieldForm::decimal, "", false},
      {FieldForm::decimal, "x12", false},
      {FieldForm::decimal, "3x27", false},  // digits and then junk: not a number
      {FieldForm::decimal, "12 ; a comment", true},
      {FieldForm::hex_number, "x1A", true},
      {FieldForm::hex_number, "1a;", true},
      {FieldForm::hex_number, "zz00", false},
      {FieldForm::hex_bytes_x, "x5aa5", true},
      {FieldForm::hex_groups, "00g1", false},
      {FieldForm::version, "1.1", true},
      {FieldForm::version, "v1", false},
      {FieldForm::text, "any text at all", true},
  };
  for (const Case& k : cases) EXPECT_EQ(value_is_well_formed(k.form, k.text), k.ok) << k.text;
}

TEST(FieldRowValues, FaultsNameTheWidthAndTheLimit) {
  struct Case {
    FieldForm form;
    std::size_t width;
    const char* text;
    std::int64_t max;
    const char* fault;
  };
  const Case cases[] = {
      {FieldForm::decimal, 1, "300", -1, "does not fit: the field holds 0 to 255"},
      {FieldForm::decimal, 1, "9", 8, "does not fit: the field holds 0 to 8"},
      {FieldForm::decimal, 2, "70000", -1, "does not fit: the field holds 0 to 65535"},
      // "%d" prints a 4-byte field signed; a sector address has no sign.
      {FieldForm::decimal, 4, "-5", -1, ""},
      {FieldForm::decimal, 4, "-5", 0xffffffff, "does not fit: the field holds 0 to 4294967295"},
      {FieldForm::decimal, 4, "99999999999999999999", -1,
       "does not fit: the field holds -2147483648 to 4294967295"},
      {FieldForm::hex_bytes, 8, "04c1657", -1, "has 7 hex digits; the field takes 16"},
      {FieldForm::hex_bytes, 8, "04c1656e00000000 ; en English", -1, ""},
      {FieldForm::hex_number, 4, "x1A", -1, ""},
      {FieldForm::hex_number, 1, "1ff", -1, "does not fit: the field takes at most 2 hex digits"},
      {FieldForm::hex_number, 1, "x", -1, "has no hex digits"},
      {FieldForm::version, 1, "1.16", -1,
       "is not a version such as 1.1 (one digit, a full stop, 0 to 15)"},
      {FieldForm::version, 1, "12.0", -1,
       "is not a version such as 1.1 (one digit, a full stop, 0 to 15)"},
      {FieldForm::text, 4, "abcde", -1, "is longer than the 4 characters of its field"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(value_fault(k.form, k.width, k.text, k.max), k.fault) << k.text;
}

}  // namespace
}  // namespace quillon::test
