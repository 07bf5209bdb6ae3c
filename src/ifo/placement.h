#pragma once
// Placement of the tables of one side behind its management table: each
// own_sectors row of the registry is asked for its size, given the next free
// sector (0 when it is empty), and later written in the same order.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// Each table with sectors starts at first plus the sectors of the tables
// before it; an empty one gets 0. Returns the sum of the sizes.
std::uint32_t place_sectors(std::span<const std::uint32_t> sizes, std::uint32_t first,
                            std::span<std::uint32_t> starts);

struct PlacedTable {
  const IfoTable* table;
  TableSize size;
  std::uint32_t start;
};
// Asks every own_sectors table of the side for its size and places them from first.
std::vector<PlacedTable> place_tables(IfoContext& c, IfoSide side, std::uint32_t first,
                                      std::uint32_t& total_sectors);
// Stores the start sectors into the management table being assembled.
void store_start_sectors(std::span<std::uint8_t> mat, const std::vector<PlacedTable>& placed);
// Calls the writers in placement order behind what out holds (the management
// table) and checks that each table ends where its placement said; false
// (after a message) on a mismatch.
bool write_placed_tables(IfoContext& c, ByteWriter& out, const std::vector<PlacedTable>& placed);

}  // namespace quillon
