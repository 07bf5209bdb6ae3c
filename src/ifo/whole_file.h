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
struct IfoAssembly {
  bool done = false;  // out holds the whole image; false when it stopped (after its message)
  // Reported on the way (missing keys, bad values, counts beyond their fields,
  // tables the file needs and the list file lacks). The image is then not what
  // the list file meant: the commands write it only when forced.
  int problems = 0;
  // "Left out of NAME.IFO: PREFIX (why)" for each table not written.
  std::vector<std::string> left_out;
};

// After the readers: a message for each table the list file lacks although
// its management section names a start sector for it (a section deleted in
// an edit), since the IFO it came from had the table and a player needs it.
void report_required_tables(IfoContext& c, IfoSide side);

// The readers, then the whole-file assembly into out; the video object files
// are looked for beside object_path. A few messages of each kind are shown,
// the rest counted (ifo/assembly_report.h).
IfoAssembly assemble_ifo(IfoContext& c, IfoSide side, const std::string& object_path,
                         ByteWriter& out);

}  // namespace quillon
