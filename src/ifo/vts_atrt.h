#pragma once
// VTS_ATRT, the video manager's title set attribute table (VMG_ATRT): per
// title set its category and the attributes of its menu and title streams,
// a copy of bytes 256-1023 of its VTSI_MAT; the list file's section "vts_atrt".
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

void view_vts_atrt(IfoContext& c, const IfoTable& t);
void disassemble_vts_atrt(IfoContext& c, const IfoTable& t);
void assemble_vts_atrt(IfoContext& c, const IfoTable& t);
TableSize size_vts_atrt(IfoContext& c, const IfoTable& t);
void write_vts_atrt(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
