#pragma once
// The one registry of IFO tables the drivers walk: the contents page, Details,
// disassembly, the assembly readers, placement and writing. A row (ifo/ifo_table.h)
// names its table kind and which table of the kind it is (its domain), and
// carries the operations of its module; an operation receives its own row.
//
// How a table module plugs in:
//  1. Its store: in session/ifo_state.h, the struct of its kind (one per kind;
//     a kind of several tables keeps an array indexed by domain_index(row.domain)).
//  2. Its module: ifo/<kind>.{h,cpp} (ifo/chains/ for the chain and address
//     tables) with the six operations, each taking (IfoContext&, const IfoTable&):
//        void view_c_adt_header(IfoContext& c, const IfoTable& t) {
//          CellAddressTableState& st = c.ifo.c_adt[domain_index(t.domain)];
//          std::uint32_t sa = table_start_sector(c, t);
//          if (sa == 0) { c.listing.add_line(t.absent_line); return; }
//          ... read the header through c.input.read_at, keep it in st ...
//          c.listing.add_line(t.title_line);
//        }
//     Key/field pairs that map one to one go through ifo/field_rows.h; the
//     list file through ifo/list_file.h; the writer appends to a ByteWriter
//     with write_table (ifo/table_writer.h).
//  3. Its row in registry.cpp: fill in the operations it has, by name:
//        {.prefix = "VTSM_C_ADT", .side = vts, .kind = TableKind::c_adt,
//         .domain = Domain::vtsm, .placement = Placement::own_sectors,
//         .sa_offset = vtsi::kMenuCAdtSa, .title_line = "...", .absent_line = "** ...",
//         .view_header = view_c_adt_header, .view = view_c_adt,
//         .disassemble = disassemble_c_adt, .assemble = assemble_c_adt,
//         .size = size_c_adt, .write = write_c_adt},
//  The drivers then do the rest: the header step (every row has one) runs for
//  the contents page, Details matches the prefix, the disassembler runs for
//  every row of the side whose start sector is given, the readers run
//  in reverse registry order before the whole-file assembly, which sizes, places
//  (ifo/placement.h) and writes every own_sectors row of its side in registry
//  order (every such row has all three).
#include <cstdint>
#include <span>
#include <string>

#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// Every table, title set side first, in the order Details compares the
// prefixes; within a side this is also the order of the contents page, of
// placement and of writing (the readers run in reverse). The drivers call
// without asking a row's header step, and the reader, sizer and writer of a
// row placed on sectors of its own.
std::span<const IfoTable> ifo_tables();
// The first row whose prefix begins the line, or nullptr.
const IfoTable* table_of_line(const std::string& line);

// One contents-page line for the table (its own header step when it has one).
void show_table_header(IfoContext& c, const IfoTable& t);

}  // namespace quillon
