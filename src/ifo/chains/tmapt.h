#pragma once
// The time map table of a title set, VTS_TMAPT: for each title program chain
// the sector addresses of its video at regular time steps. The store is
// IfoState::vts_tmapt.
//
//   offset 0  number of time maps (16 bits), 2 reserved, 4 end address (32 bits)
//   offset 8  start offset of each map from the table's start (32 bits each)
//   each map: time unit (8 bits), reserved, entry count (16 bits), then the
//             entries (32 bits: bit 31 a discontinuity, bits 30-0 the sector)
//
// List file: section "vts_tmapt" with "vts_tmap_ns" and "vts_tmapt_ea", section
// "vts_tmapti" with, per map i, "vts_tmap%02d_sa" (written as "%d.", not read),
// "vts_tmap%02d_tmu", "vts_tmap%02d_map_en_ns" and per entry j
// "vts_tmap%02d_entry%02d_discon" ("1" or "0") and "..._address".
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

void view_vts_tmapt_header(IfoContext& c, const IfoTable& t);
void view_vts_tmapt(IfoContext& c, const IfoTable& t);
void disassemble_vts_tmapt(IfoContext& c, const IfoTable& t);
void assemble_vts_tmapt(IfoContext& c, const IfoTable& t);
TableSize size_vts_tmapt(IfoContext& c, const IfoTable& t);
void write_vts_tmapt(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
