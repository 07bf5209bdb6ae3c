#pragma once
// TXTDT_MG, the text data manager (VMG_TXTDT_MGI): its header is shown and
// disassembled into the section "txtdt_mg"; the text is not decoded and the
// table is never assembled.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"

namespace quillon {

// The text data manager's header.
struct TxtdtMg {
  bool header_held = false;  // false: the table is cut before its 20-byte header
  std::size_t held = 0;      // bytes of the table held; a field beyond them reads as empty or 0
  std::string id;
  std::uint16_t language_units = 0;
  std::uint32_t end_address = 0;

  bool operator==(const TxtdtMg&) const = default;
};

// The table from its bytes (ifo/table_bytes.h).
TxtdtMg read_txtdt_mg(const TableBytes& table);
// The same for the table at the start sector of a file.
TxtdtMg read_txtdt_mg(const ByteSource& file, std::uint32_t start_sector);

void view_txtdt_mg(IfoContext& c, const IfoTable& t);
void disassemble_txtdt_mg(IfoContext& c, const IfoTable& t);
// What the disassembly says of the table, no key written.
void report_txtdt_mg(IfoContext& c, const IfoTable& t);

}  // namespace quillon
