#pragma once
// PTL_MAIT, the parental management information table (VMG_MAIT): per
// country where its parental levels are kept. Shown and disassembled into
// the section "ptl_mait"; never assembled (nor is the text data manager):
// the assembly's "Left out" lines say so, and the section is not read.
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"

namespace quillon {

void view_ptl_mait(IfoContext& c, const IfoTable& t);
void disassemble_ptl_mait(IfoContext& c, const IfoTable& t);

}  // namespace quillon
