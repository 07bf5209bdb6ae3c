#pragma once
// TXTDT_MG, the text data manager (VMG_TXTDT_MGI): its header is shown and
// disassembled into the section "txtdt_mg"; the text is not decoded and the
// table is never assembled.
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"

namespace quillon {

void view_txtdt_mg(IfoContext& c, const IfoTable& t);
void disassemble_txtdt_mg(IfoContext& c, const IfoTable& t);

}  // namespace quillon
