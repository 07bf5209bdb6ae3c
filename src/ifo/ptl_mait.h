#pragma once
// PTL_MAIT, the parental management information table (VMG_MAIT): per
// country where its parental levels are kept. Shown and disassembled into
// the section "ptl_mait"; never assembled (nor is the text data manager):
// the assembly's "Left out" lines say so, and the section is not read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"

namespace quillon {

// One country's search pointer.
struct ParentalCountry {
  std::array<std::uint8_t, 2> code{};  // as the table has it: two letters, or not
  std::uint16_t mai_sa = 0;            // byte address of its parental levels

  bool operator==(const ParentalCountry&) const = default;
};

struct PtlMait {
  bool header_held = false;  // false: the table is cut before its header, no pointer is read
  std::size_t held = 0;      // bytes of the table held; a header field beyond them reads 0
  std::uint16_t countries = 0;
  std::uint16_t title_sets = 0;
  std::uint32_t end_address = 0;
  // The search pointers the table holds whole; fewer than countries when it is cut.
  std::vector<ParentalCountry> entries;
  // The pointer after them when the table cuts it: its fields as far as the
  // table holds them (the others 0), and how many of its bytes it holds.
  ParentalCountry partial;
  std::size_t partial_held = 0;

  bool cut() const { return !header_held || entries.size() < countries; }

  bool operator==(const PtlMait&) const = default;
};

// Where country n's search pointer (from 1) lies in the table.
std::size_t ptl_mait_pointer_offset(std::size_t n);
// The table from its bytes (ifo/table_bytes.h).
PtlMait read_ptl_mait(const TableBytes& table);
// The same for the table at the start sector of a file.
PtlMait read_ptl_mait(const ByteSource& file, std::uint32_t start_sector);

void view_ptl_mait(IfoContext& c, const IfoTable& t);
void disassemble_ptl_mait(IfoContext& c, const IfoTable& t);
// What the disassembly says of the table, no key written.
void report_ptl_mait(IfoContext& c, const IfoTable& t);

}  // namespace quillon
