#include "ifo/placement.h"

#include <cinttypes>

#include "ifo/registry.h"
#include "platform/format.h"

namespace quillon {

std::uint32_t place_sectors(std::span<const std::uint32_t> sizes, std::uint32_t first,
                            std::span<std::uint32_t> starts) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (i < starts.size()) starts[i] = sizes[i] ? first + sum : 0;
    sum += sizes[i];
  }
  return sum;
}

std::vector<PlacedTable> place_tables(IfoContext& c, IfoSide side, std::uint32_t first,
                                      std::uint32_t& total_sectors) {
  std::vector<PlacedTable> placed;
  for (const IfoTable& t : ifo_tables())
    if (t.side == side && t.placement == Placement::own_sectors)
      placed.push_back({&t, t.size ? t.size(c, t) : TableSize{}, 0});
  std::vector<std::uint32_t> sizes, starts(placed.size());
  for (const PlacedTable& p : placed) sizes.push_back(p.size.sectors);
  total_sectors = place_sectors(sizes, first, starts);
  for (std::size_t i = 0; i < placed.size(); ++i) placed[i].start = starts[i];
  return placed;
}

void store_start_sectors(std::span<std::uint8_t> mat, const std::vector<PlacedTable>& placed) {
  SpanWriter w(mat);
  for (const PlacedTable& p : placed) w.put_u32(p.table->sa_offset, p.start);
}

bool write_placed_tables(IfoContext& c, ByteWriter& out, const std::vector<PlacedTable>& placed) {
  for (const PlacedTable& p : placed) {
    if (!p.table->write) continue;
    std::uint64_t before = out.size();
    p.table->write(c, *p.table, out);
    // The writer must fill exactly the sectors its size function announced,
    // or every table after it would land off its start sector.
    std::uint64_t expected = p.size.sectors ? std::uint64_t{p.start} * kSectorSize : before;
    expected += std::uint64_t{p.size.sectors} * kSectorSize;
    if (out.size() != expected ||
        (p.size.sectors && before != std::uint64_t{p.start} * kSectorSize)) {
      c.shell.message_box(
          format("Table %s does not fill the %" PRIu32 " sectors placed for it at sector %" PRIu32,
                 p.table->prefix, p.size.sectors, p.start),
          "IFO assembler error!", MessageType::ok);
      return false;
    }
  }
  return true;
}

}  // namespace quillon
