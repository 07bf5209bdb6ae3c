#pragma once
// The menu PGCI unit tables, VMGM_PGCI_UT in VIDEO_TS.IFO and VTSM_PGCI_UT in
// a title set, with their language units: one implementation for both,
// told apart by the row's domain (vmgm or vtsm), whose names, texts and keys
// come from one row of differences. The unit table and its language units
// are two registry rows with a contents-page line, a Details view and a
// disassembler each; the unit table's row assembles, sizes and writes both.
// Each menu chain's record goes through ifo/chains/pgc.h with the key prefix
// "vmgm_pgc_" or "vtsm_pgc_".
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// Reads the unit table whole into its view state and adds its title or "** " line.
void view_pgci_ut_header(IfoContext& c, const IfoTable& t);
void view_pgci_ut(IfoContext& c, const IfoTable& t);
void disassemble_pgci_ut(IfoContext& c, const IfoTable& t);
void assemble_pgci_ut(IfoContext& c, const IfoTable& t);
// 0 and 0 without a language unit.
TableSize size_pgci_ut(IfoContext& c, const IfoTable& t);
// Appends the assembled table, padded to its sectors, and empties the store.
void write_pgci_ut(IfoContext& c, const IfoTable& t, ByteWriter& out);

// The language units, from the unit table its header step read: the line
// says whether any unit is defined (its start is not 0).
void view_pgci_lu_header(IfoContext& c, const IfoTable& t);
void view_pgci_lu(IfoContext& c, const IfoTable& t);
void disassemble_pgci_lu(IfoContext& c, const IfoTable& t);

}  // namespace quillon
