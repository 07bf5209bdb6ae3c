#pragma once
// The cell address tables: VMGM_C_ADT of the video manager menus, VTSM_C_ADT
// of a title set's menus and VTS_C_ADT of its titles. One layout, one module;
// the registry row's domain says which table, and the stores are
// IfoState::c_adt[domain_index].
//
//   offset 0  VOB count (16 bits), 2 reserved, 4 end address (32 bits)
//   offset 8  12-byte cell entries: VOB ID (16), cell ID (8), reserved,
//             start sector (32), end sector (32); (end address - 7) / 12 of them
//
// List file: section "vmgm_c_adt" / "vtsm_c_adt" / "vts_c_adt" with the count
// and end address keys, then four keys an entry, named after the entry's cell
// ID and VOB ID: "c_%03d_vob%03d_vts_vob_idn", ..._vts_c_idn, ..._vts_cp_sa, ..._vts_cp_ea.
#include <cstdint>
#include <vector>

#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// One entry: a cell of a VOB and its sectors.
struct CellAddress {
  std::uint16_t vob_id = 0;
  std::uint8_t cell_id = 0;
  std::uint32_t first_sector = 0;
  std::uint32_t last_sector = 0;

  bool operator==(const CellAddress&) const = default;
};

// The table as read: the entries its end address gives, as far as they lie inside.
struct CAdt {
  bool header_inside = false;
  std::uint16_t vob_count = 0;
  std::uint32_t end_address = 0;
  std::size_t entries = 0;  // as the end address gives; cells holds those inside
  std::vector<CellAddress> cells;

  bool operator==(const CAdt&) const = default;
};
CAdt read_c_adt(Bytes table);
// The table at the start sector of the file.
CAdt read_c_adt(const ByteSource& file, std::uint32_t start_sector);

void view_c_adt_header(IfoContext& c, const IfoTable& t);
void view_c_adt(IfoContext& c, const IfoTable& t);
void disassemble_c_adt(IfoContext& c, const IfoTable& t);
// What the disassembly says about the table (where it is cut), writing no key.
void report_c_adt(IfoContext& c, const IfoTable& t);
void assemble_c_adt(IfoContext& c, const IfoTable& t);
TableSize size_c_adt(IfoContext& c, const IfoTable& t);
void write_c_adt(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
