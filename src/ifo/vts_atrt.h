#pragma once
// VTS_ATRT, the video manager's title set attribute table (VMG_ATRT): per
// title set its category and the attributes of its menu and title streams,
// a copy of bytes 256-1023 of its VTSI_MAT; the list file's section "vts_atrt".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ifo/domain_attributes.h"
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// One title set's record.
struct TitleSetAttributes {
  std::uint32_t end_address = 0;  // of the record, from its start
  std::uint32_t category = 0;
  DomainAttributes menu;
  DomainAttributes titles;

  bool operator==(const TitleSetAttributes&) const = default;
};

// Why the walk of the title sets stopped before the last.
enum class TitleSetCut : std::uint8_t {
  none,
  start_address,  // a start address lies beyond the table
  record,         // a record lies beyond it in part or whole
  too_many,       // more start addresses than the table has room for records
};

// A record as far as the table holds it, behind a start address the table holds.
struct HeldTitleSetAttributes {
  std::uint32_t start = 0;
  TitleSetAttributes record;  // a field beyond the held bytes reads 0, an entry is not there
  std::size_t held = 0;       // bytes of the record the table holds

  bool operator==(const HeldTitleSetAttributes&) const = default;
};

struct VtsAtrt {
  bool header_held = false;  // false: the table is cut before its header, nothing else is read
  std::uint16_t title_sets = 0;
  std::uint32_t end_address = 0;
  // Records lie apart, so a table holds no more records than its bytes allow;
  // more start addresses point at the same records again, and only as many as
  // the table can hold are followed.
  std::size_t followed = 0;
  // The start addresses held among those followed, and the records read whole behind
  // them, up to the first cut.
  std::vector<std::uint32_t> starts;
  std::vector<TitleSetAttributes> records;
  TitleSetCut cut = TitleSetCut::none;
  std::size_t cut_at = 0;  // where the start address or record cut lies
  // Every followed start address up to the first the table cuts, with its
  // record as far as the table holds it: the list file's keys of a record
  // take less than all of it, so the disassembly goes on past a record cut.
  std::vector<HeldTitleSetAttributes> held_records;

  bool operator==(const VtsAtrt&) const = default;
};

// Where the start address of title set n (from 1) lies in the table.
std::size_t vts_atrt_start_offset(std::size_t n);
// The table from its bytes (ifo/table_bytes.h).
VtsAtrt read_vts_atrt(const TableBytes& table);
// The same for the table at the start sector of a file.
VtsAtrt read_vts_atrt(const ByteSource& file, std::uint32_t start_sector);

void view_vts_atrt(IfoContext& c, const IfoTable& t);
void disassemble_vts_atrt(IfoContext& c, const IfoTable& t);
// What the disassembly says of the table, no key written.
void report_vts_atrt(IfoContext& c, const IfoTable& t);
void assemble_vts_atrt(IfoContext& c, const IfoTable& t);
TableSize size_vts_atrt(IfoContext& c, const IfoTable& t);
void write_vts_atrt(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
