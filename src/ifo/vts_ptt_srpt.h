#pragma once
// VTS_PTT_SRPT, a title set's part-of-title search pointer table (PTT_SRPTI):
// for each title of the set (title unit), the program chain and program where
// each of its parts (chapters) begins; the list file's section "vts_ptt_srpt".
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

void view_vts_ptt_srpt(IfoContext& c, const IfoTable& t);
void disassemble_vts_ptt_srpt(IfoContext& c, const IfoTable& t);
// The entries of a unit are the ptt_srp_pgcn_X_Y keys between its ttu_saNN
// and the next unit's, in file order: PGCN X, PGN Y. A unit without its
// ttu_saNN key takes ptt_srp_pgcn_T_1, _2, ... (T its number) up to the first
// missing one.
void assemble_vts_ptt_srpt(IfoContext& c, const IfoTable& t);
TableSize size_vts_ptt_srpt(IfoContext& c, const IfoTable& t);
void write_vts_ptt_srpt(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
