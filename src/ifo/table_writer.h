#pragma once
// Appending tables to the IFO Object File, which is built in memory front to
// back and written in one piece when complete. Every table starts on a
// sector, so each writer pads with zeros up to the next multiple of 2048
// behind its table. An absent (empty) table writes nothing at all.
#include <cstdint>

#include "platform/bytes.h"

namespace quillon {

// Zero bytes from the end of out up to the next multiple of 2048 (none when already there).
void pad_to_sector(ByteWriter& out);
// The table at the end of out, then the padding. Nothing for an empty table.
void write_table(ByteWriter& out, Bytes table);

}  // namespace quillon
