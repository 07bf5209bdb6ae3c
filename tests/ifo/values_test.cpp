// Value notations of the IFO list file and the sector conventions of the object file.
#include "ifo/values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ifo/table_writer.h"
#include "platform/file.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

struct HexCase {
  const char* text;
  std::uint32_t value;
};

TEST(HexReaders, ParseHexNumber) {
  const HexCase cases[] = {
      {"x1A", 26},
      {"1a", 26},
      {"1A;", 26},
      {"x", 0},
      {"", 0},
      {"12 34", 0x12},
      {"X12", 0x112},  // upper-case X is not skipped: it counts as digit 1
      {"xx1", 0x11},   // only one x is skipped, the second is a digit
      {"0000000f", 15},
      {"ffffffff", 0xffffffffu},
      {"123456789", 0x23456789},  // the ninth digit pushes the first out
      {"g", 0},
      {"z", 3},
      {"-5", 0},
      {"x-5", 0},
      {"\xe9"
       "5",
       0},  // outside the 7-bit range: not a digit, ends the number
  };
  for (const auto& c : cases) EXPECT_EQ(parse_hex_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(HexReaders, ParseHexPairAndQuad) {
  const HexCase pairs[] = {{"5", 0x50}, {"zz", 0x33}, {"ab", 0xab}, {"AB", 0xab},
                           {"", 0},     {" 1", 0x01}, {"1 ", 0x10}, {"x1", 0x11}};
  for (const auto& c : pairs) EXPECT_EQ(parse_hex_pair(c.text), c.value) << '"' << c.text << '"';
  const HexCase quads[] = {
      {"0x12", 0x0112}, {"1", 0x1000}, {"ffff", 0xffff}, {"12;4", 0x1204}, {"", 0}};
  for (const auto& c : quads) EXPECT_EQ(parse_hex_quad(c.text), c.value) << '"' << c.text << '"';
  // From a start position, and past the end of the text.
  EXPECT_EQ(parse_hex_pair("x3c", 1), 0x3c);
  EXPECT_EQ(parse_hex_pair("3c", 1), 0xc0);
  EXPECT_EQ(parse_hex_pair("3c", 5), 0);
  EXPECT_EQ(parse_hex_quad("abcdef", 4), 0xef00);
}

TEST(HexReaders, ByteAndGroupStrings) {
  struct Case {
    const char* text;
    std::vector<std::uint8_t> bytes;
  };
  const Case bytes[] = {
      {"x0a1b", {0x0a, 0x1b}}, {"0a1b", {0x0a, 0x1b}},
      {"x0a1", {0x0a, 0x10}},  // a short value reads the missing digits as 0
      {"x", {0, 0}},           {"0a1b2c", {0x0a, 0x1b}},  // what lies beyond the field is not read
  };
  for (const auto& c : bytes) {
    std::vector<std::uint8_t> out(c.bytes.size(), 0xee);
    read_hex_bytes(c.text, out);
    EXPECT_EQ(out, c.bytes) << c.text;
  }
  const Case groups[] = {
      {"x0001000200030004", {0, 1, 0, 2, 0, 3, 0, 4}},
      {"0001000200030004", {0, 1, 0, 2, 0, 3, 0, 4}},
      {"abcd12", {0xab, 0xcd, 0x12, 0x00, 0, 0, 0, 0}},
  };
  for (const auto& c : groups) {
    std::vector<std::uint8_t> out(c.bytes.size(), 0xee);
    read_hex_groups(c.text, out);
    EXPECT_EQ(out, c.bytes) << c.text;
  }
}

TEST(HexReaders, WrittenStringsReadBackTheSameBytes) {
  const std::vector<std::uint8_t> b = {0x00, 0x7f, 0x80, 0xff, 0x12, 0xab, 0x01, 0xfe};
  EXPECT_EQ(hex_bytes_text(b, true), "x007f80ff12ab01fe");
  EXPECT_EQ(hex_bytes_text(b, false), "007f80ff12ab01fe");
  EXPECT_EQ(hex_groups_text(b, true), "x007f80ff12ab01fe");
  for (bool x : {true, false}) {
    std::vector<std::uint8_t> back(b.size());
    read_hex_bytes(hex_bytes_text(b, x), back);
    EXPECT_EQ(back, b);
    std::vector<std::uint8_t> groups(b.size());
    read_hex_groups(hex_groups_text(b, x), groups);
    EXPECT_EQ(groups, b);
  }
}

TEST(Decimal, ReadsAsAtolAndKeepsTheLowBits) {
  struct Case {
    const char* text;
    std::int64_t value;
  };
  const Case cases[] = {{"42", 42},    {"  42", 42}, {"\t-7", -7}, {"+8", 8},
                        {"12abc", 12}, {"abc", 0},   {"", 0},      {"-", 0},
                        {"3.9", 3},    {"0x10", 0},  {"- 5", 0}};
  for (const auto& c : cases) EXPECT_EQ(read_decimal(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(read_decimal_u8("258"), 2);
  EXPECT_EQ(read_decimal_u16("65537"), 1);
  EXPECT_EQ(read_decimal_u16("-1"), 0xffff);
  EXPECT_EQ(read_decimal_u32("-1"), 0xffffffffu);
  EXPECT_EQ(read_decimal_u32("4294967297"), 1u);
}

TEST(Versions, WrittenAsMajorDotMinorReadFromFirstAndThirdCharacter) {
  struct Case {
    const char* text;
    std::uint8_t byte;
  };
  const Case cases[] = {{"1.1", 0x11},  {"1.0", 0x10},  {"12.0", 0x10},
                        {"1.15", 0x1f}, {"1.17", 0x11}, {"9", 0x90},
                        {"", 0x00},     {"a.5", 0x05},  {"2.x", 0x20}};
  for (const auto& c : cases) EXPECT_EQ(read_version(c.text), c.byte) << '"' << c.text << '"';
  EXPECT_EQ(version_text(0x11), "1.1");
  EXPECT_EQ(version_text(0xf3), "15.3");
  for (int v = 0; v < 0xa0; ++v)  // every one-digit major survives
    EXPECT_EQ(read_version(version_text(static_cast<std::uint8_t>(v))), v);
}

TEST(Strings, CutAtFieldLengthAndFirstZero) {
  const std::uint8_t id[12] = {'D', 'V', 'D', 'V', 'I', 'D', 'E', 'O', '-', 'V', 'T', 'S'};
  EXPECT_EQ(field_string_text(Bytes(id, 12)), "DVDVIDEO-VTS");
  EXPECT_EQ(field_string_text(Bytes(id, 5)), "DVDVI");
  const std::uint8_t zero_inside[4] = {'a', 0, 'b', 'c'};
  EXPECT_EQ(field_string_text(Bytes(zero_inside, 4)), "a");

  std::vector<std::uint8_t> field(8, 0xee);
  read_field_string("provider-name-longer", field);
  EXPECT_EQ(std::string(field.begin(), field.end()), "provider");
  read_field_string("abc", field);
  EXPECT_EQ(field, (std::vector<std::uint8_t>{'a', 'b', 'c', 0, 0, 0, 0, 0}));
}

TEST(Sectors, SizesAndEndAddresses) {
  struct Case {
    std::uint32_t bytes, sectors, end;
  };
  const Case cases[] = {{2048, 1, 2047}, {2049, 2, 2048}, {1, 1, 0}, {4096, 2, 4095}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(sectors_for(c.bytes), c.sectors) << c.bytes;
    EXPECT_EQ(end_address(c.bytes), c.end) << c.bytes;
    TableSize t = table_size(c.bytes);
    EXPECT_EQ(t.sectors, c.sectors);
    EXPECT_EQ(t.bytes, c.bytes);
  }
  // Title sets measure many gigabytes: no 32-bit overflow on the way.
  EXPECT_EQ(sectors_for(8'000'000'000ull), 3'906'250u);
}

TEST(TableWriter, PadsEveryTableToTheNextSectorAndSkipsAbsentOnes) {
  ByteWriter out;
  std::vector<std::uint8_t> exact(2048, 0x11), over(2049, 0x22), small(5, 0x33);
  write_table(out, exact);
  EXPECT_EQ(out.size(), 2048u);
  write_table(out, {});  // absent: nothing at all
  EXPECT_EQ(out.size(), 2048u);
  write_table(out, over);
  EXPECT_EQ(out.size(), 6144u);
  write_table(out, small);
  EXPECT_EQ(out.size(), 8192u);
  std::string data(out.data().begin(), out.data().end());
  ASSERT_EQ(data.size(), 8192u);
  EXPECT_EQ(data.substr(0, 2048), std::string(2048, '\x11'));
  EXPECT_EQ(data.substr(2048, 2049), std::string(2049, '\x22'));
  EXPECT_EQ(data.substr(4097, 2047), std::string(2047, '\0'));  // the 2049-byte table's padding
  EXPECT_EQ(data.substr(6144, 5), std::string(5, '\x33'));
  EXPECT_EQ(data.substr(6149), std::string(2043, '\0'));
}

}  // namespace
}  // namespace quillon
