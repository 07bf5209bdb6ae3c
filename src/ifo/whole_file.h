#pragma once
// The assembly of a whole IFO from the list file in memory: every table
// reader of the side (in reverse registry order), then the management table's
// whole-file assembly, which sizes, places (ifo/placement.h) and writes the
// tables. The result is the object file's bytes; writing them is the caller's.
#include <optional>
#include <string>
#include <vector>

#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// The side a list file assembles to by its name: "vts..." or "video_ts...", any case.
std::optional<IfoSide> list_file_side(const std::string& list_path);
// Every assembly reader of the side, in reverse registry order.
void run_table_readers(IfoContext& c, IfoSide side);
// After the readers: each own_sectors table of the side that will not be
// written, and each one never assembled, as "PREFIX (why)".
std::vector<std::string> tables_left_out(IfoContext& c, IfoSide side);
// The readers, then the whole-file assembly into out; each table left out
// then gets the listing line "Left out of NAME.IFO: PREFIX (why)"; the video object files
// are looked for beside object_path. False when it stopped (after its message).
bool assemble_ifo(IfoContext& c, IfoSide side, const std::string& object_path, ByteWriter& out);

}  // namespace quillon
