#include "app/extract_command.h"

#include <gtest/gtest.h>

namespace quillon::test {
namespace {

TEST(ParseStreamId, TakesTheEdgesOfEveryExtractedKindAndNothingBetween) {
  struct Case {
    const char* text;
    int id;  // -1: refused
  };
  const Case cases[] = {
      {"0x20", 0x20},
      {"3f", 0x3F},
      {"0x1F", -1},
      {"0x40", -1},
      {"0x80", 0x80},
      {"0x87", 0x87},
      {"0x88", 0x88},
      {"0x8F", 0x8F},
      {"0x90", -1},
      {"0x97", -1},
      {"0xA0", 0xA0},
      {"0xa7", 0xA7},
      {"0xA8", -1},
      {"0xC0", 0xC0},
      {"0xC7", 0xC7},
      {"0xC8", -1},
      {"0xE0", -1},
      {"", -1},
      {"0x", -1},
      {"0x123", -1},
      {"zz", -1},
      {"0x2g", -1},
      {"0x-1", -1},
      {"+80", -1},
      // ffprobe's notation: a stream id of its own is 0x100 + the id.
      {"0x1c0", 0xC0},
      {"0x1C7", 0xC7},
      {"1c0", 0xC0},
      {"0x1c8", -1},
      {"0x1e0", -1},
      {"0x180", -1},
      {"0x2c0", -1},
      // ffmpeg's -map notation, a C number.
      {"i:0x80", 0x80},
      {"I:0x1c0", 0xC0},
      {"i:128", 0x80},
      {"i:0xa1", 0xA1},
      {"i:", -1},
      {"i:0x", -1},
      {"i:-128", -1},
      {"i:0x80x", -1},
  };
  for (const Case& c : cases) {
    auto id = parse_stream_id(c.text);
    if (c.id < 0)
      EXPECT_FALSE(id) << c.text;
    else
      EXPECT_EQ(id, std::optional<std::uint8_t>(static_cast<std::uint8_t>(c.id))) << c.text;
  }
  EXPECT_EQ(extractable_stream_ranges(),
            "0x20-0x3F (sub-pictures), 0x80-0x87 (AC-3), 0x88-0x8F (DTS), 0xA0-0xA7 (LPCM) or "
            "0xC0-0xC7 (MPEG audio)");
}

}  // namespace
}  // namespace quillon::test
