#pragma once
// Appending tables to the IFO Object File. The object file is written front to
// back; every table starts on a sector, so each writer pads with zeros up to
// the next multiple of 2048 behind its table. An absent (empty) table writes
// nothing at all. Callers write through the File of an OutputFile so that a
// stopped assembly leaves an existing object file untouched.
#include <cstdint>

#include "platform/bytes.h"
#include "platform/file.h"

namespace quillon {

// Zero bytes from the file position up to the next multiple of 2048 (none when
// already there). False when a write failed.
bool pad_to_sector(File& out);
// The table at the file position, then the padding. Nothing for an empty table.
bool write_table(File& out, Bytes table);

}  // namespace quillon
