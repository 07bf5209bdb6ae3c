#include "ifo/table_writer.h"

#include "ifo/values.h"

namespace quillon {

void pad_to_sector(ByteWriter& out) {
  out.pad_to(kSectorSize);
}

void write_table(ByteWriter& out, Bytes table) {
  if (table.empty()) return;
  out.bytes(table);
  pad_to_sector(out);
}

}  // namespace quillon
