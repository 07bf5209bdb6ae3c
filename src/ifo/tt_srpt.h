#pragma once
// TT_SRPT, the video manager's title search pointer table (VMG_PTT_SRPTI):
// one 12-byte entry per title of the disc, in the list file's section
// "vmg_ptt_srpt".
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

void view_tt_srpt(IfoContext& c, const IfoTable& t);
void disassemble_tt_srpt(IfoContext& c, const IfoTable& t);
void assemble_tt_srpt(IfoContext& c, const IfoTable& t);
TableSize size_tt_srpt(IfoContext& c, const IfoTable& t);
void write_tt_srpt(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
