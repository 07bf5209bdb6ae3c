#pragma once
// VTS_PGCIT, the title set's program chain table: the contents-page line, the
// Details view, the sections "vts_pgcit" and "vts_pgcit%02d" of the list file,
// the assembly reader, the size and the writer. Each chain's record goes
// through ifo/chains/pgc.h with the key prefix "vts_pgc_".
#include "ifo/chains/chain_list.h"
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// The table as read: its chain list, when its header lies inside.
struct VtsPgcit {
  bool header_inside = false;
  ChainList list;

  bool operator==(const VtsPgcit&) const = default;
};
VtsPgcit read_vts_pgcit(Bytes table);
// The table at the start sector of the file.
VtsPgcit read_vts_pgcit(const ByteSource& file, std::uint32_t start_sector);

// Reads the table whole into its view state and adds its title or "** " line.
void view_vts_pgcit_header(IfoContext& c, const IfoTable& t);
void view_vts_pgcit(IfoContext& c, const IfoTable& t);
void disassemble_vts_pgcit(IfoContext& c, const IfoTable& t);
// What the disassembly says about the table (where it is cut), writing no key.
void report_vts_pgcit(IfoContext& c, const IfoTable& t);
void assemble_vts_pgcit(IfoContext& c, const IfoTable& t);
// 8 bytes and one sector once assembled, even without a chain; 0 before.
TableSize size_vts_pgcit(IfoContext& c, const IfoTable& t);
// Appends the assembled table, padded to its sectors, and empties the store.
void write_vts_pgcit(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
