#include "dvd/vob_name.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(VobName, TellsMenusFromTitlePartsAndOtherNames) {
  struct Case {
    const char* name;
    int title_set;  // -1: not the name of a video object file
    int part;
  };
  const Case cases[] = {
      {"VIDEO_TS.VOB", 0, 0},  {"video_ts.vob", 0, 0},   {"VTS_01_0.VOB", 1, 0},
      {"vts_12_3.vob", 12, 3}, {"VTS_99_9.VOB", 99, 9},  {"VTS_01_1.IFO", -1, 0},
      {"VTS_1_1.VOB", -1, 0},  {"VTS_ab_0.VOB", -1, 0},  {"VTS_01-1.VOB", -1, 0},
      {"VTS_01_x.VOB", -1, 0}, {"VTS_01_10.VOB", -1, 0}, {"", -1, 0},
  };
  for (const Case& c : cases) {
    auto name = parse_vob_name(c.name);
    if (c.title_set < 0) {
      EXPECT_FALSE(name) << c.name;
      continue;
    }
    ASSERT_TRUE(name) << c.name;
    EXPECT_EQ(name->title_set, c.title_set) << c.name;
    EXPECT_EQ(name->part, c.part) << c.name;
    EXPECT_EQ(name->holds_menus(), c.part == 0) << c.name;
  }
}

}  // namespace
}  // namespace quillon
