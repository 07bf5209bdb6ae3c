#pragma once
// The one registry of IFO tables the drivers walk: the contents page, Details,
// disassembly, the assembly readers, placement and writing. Each row carries
// the table's contents-page prefix and its six operations. A table whose
// module is not written yet has no operations: its contents-page line says it
// is absent, or that it is there but not decoded, and it is neither
// disassembled nor assembled. Adding a table is filling in its row.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ifo/values.h"
#include "platform/file.h"
#include "session/session.h"

namespace quillon {

enum class IfoSide : std::uint8_t { vmg, vts };

struct IfoTable {
  const char* prefix;  // how its contents-page line begins; Details and disassembly match it
  IfoSide side;
  // Where the management table keeps its start sector (0: none of its own).
  std::uint16_t sa_offset;
  // Placed by the whole-file assembly (false for the management table itself,
  // the language units, which live in their unit table, and the text data).
  bool placed;
  const char* title_line;   // the line of a present table
  const char* absent_line;  // the "** " line of an absent one
  void (*view_header)(Session&);
  void (*view)(Session&);
  void (*disassemble)(Session&);
  void (*assemble)(Session&);
  TableSize (*size)(Session&);
  bool (*write)(Session&, File&);
};

// Every table, title set side first, in the order Details compares the
// prefixes; within a side this is also the order of the contents page, of
// placement and of writing (the readers run in reverse).
std::span<const IfoTable> ifo_tables();
// The first row whose prefix begins the line, or nullptr.
const IfoTable* table_of_line(const std::string& line);

// The management table buffer of a side and a start sector kept in it.
Bytes management_buffer(const Session& s, IfoSide side);
std::uint32_t table_start_sector(const Session& s, const IfoTable& t);

// One contents-page line for the table (its own header step when it has one).
void show_table_header(Session& s, const IfoTable& t);

// Placement: each table with sectors starts at first plus the sectors of the
// tables before it; an empty one gets 0. Returns the sum of the sizes.
std::uint32_t place_sectors(std::span<const std::uint32_t> sizes, std::uint32_t first,
                            std::span<std::uint32_t> starts);

struct PlacedTable {
  const IfoTable* table;
  TableSize size;
  std::uint32_t start;
};
// Asks every placed table of the side for its size and places them from first.
std::vector<PlacedTable> place_tables(Session& s, IfoSide side, std::uint32_t first,
                                      std::uint32_t& total_sectors);
// Stores the start sectors into the management table being assembled.
void store_start_sectors(std::span<std::uint8_t> mat, const std::vector<PlacedTable>& placed);
// Calls the writers in placement order and checks that each table ends where
// its placement said; false (after a message) on a short write or a mismatch.
bool write_placed_tables(Session& s, File& out, const std::vector<PlacedTable>& placed,
                         const std::string& object_path);

// Every assembly reader of the side, in reverse registry order.
void run_table_readers(Session& s, IfoSide side);

}  // namespace quillon
