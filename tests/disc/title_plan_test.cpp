// The title plan of a crafted angle block: each angle's interleaved units are
// found through the navigation packs' pointers to the angle's next unit.
#include "disc/title_plan.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quillon::test {
namespace {

using Sector = std::array<std::uint8_t, 2048>;

void put32(Sector& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A navigation pack whose DSI says where its interleaved unit ends and where
// the angle's next one starts (both relative to this pack).
Sector ilvu_start(std::uint32_t end, std::uint32_t next) {
  Sector s{};
  put32(s, 0, 0x000001BA);
  put32(s, 14, 0x000001BB);
  put32(s, 0x26, 0x000001BF);
  put32(s, 0x400, 0x000001BF);
  s[0x406] = 0x01;
  put32(s, 0x407 + 34, end);
  put32(s, 0x407 + 38, next);
  return s;
}

TEST(TitlePlan, AnAngleBlockTakesOnlyItsAnglesInterleavedUnits) {
  // Two-sector units, angles alternating: 1 at 0 and 4, 2 at 2 and 6.
  std::vector<Sector> sectors = {ilvu_start(1, 4),          {}, ilvu_start(1, 4),          {},
                                 ilvu_start(1, 0x7FFFFFFF), {}, ilvu_start(1, 0x7FFFFFFF), {}};
  std::vector<std::uint8_t> bytes;
  for (const Sector& s : sectors) bytes.insert(bytes.end(), s.begin(), s.end());
  DiscInMemory files;
  files.add("VTS_01_1.VOB", bytes);
  VobSpace vobs = title_vob_space(files, 1);

  DiscModel m;
  DiscTitle t;
  t.number = 1;
  t.title_set = 1;
  t.angles = 2;
  auto cell = [](int n, std::uint32_t first, std::uint32_t last, int mode) {
    DiscCell c;
    c.number = n;
    c.pgc = 1;
    c.first_sector = first;
    c.last_sector = last;
    c.block_mode = mode;
    c.block_type = 1;
    c.interleaved = true;
    c.length_ms = 1000;
    return c;
  };
  t.cells = {cell(1, 0, 5, 1), cell(2, 2, 7, 3)};
  DiscChapter ch;
  ch.number = 1;
  ch.pgc = 1;
  ch.program = 1;
  ch.start_cell = 1;
  t.chapters = {ch};
  m.titles = {t};

  for (int angle : {1, 2}) {
    SCOPED_TRACE(angle);
    std::string error;
    auto plan = plan_title(m, TitleChoice{1, angle, 0, 0}, vobs, error);
    ASSERT_TRUE(plan) << error;
    ASSERT_EQ(plan->cells.size(), 1u);
    EXPECT_EQ(plan->cells[0].cell.number, angle);
    EXPECT_EQ(plan->length_ms, 1000u);
    ASSERT_EQ(plan->runs.size(), 2u);
    std::uint64_t first = angle == 1 ? 0 : 2;
    EXPECT_EQ(plan->runs[0].offset, first * 2048);
    EXPECT_EQ(plan->runs[0].length, 2u * 2048);
    EXPECT_EQ(plan->runs[1].offset, (first + 4) * 2048);
    EXPECT_EQ(plan->runs[1].length, 2u * 2048);
  }
  std::string error;
  EXPECT_FALSE(plan_title(m, TitleChoice{1, 3, 0, 0}, vobs, error));
  EXPECT_EQ(error, "title 1 has 2 angles, not angle 3");
}

}  // namespace
}  // namespace quillon::test
