#pragma once
// TT_SRPT, the video manager's title search pointer table (VMG_PTT_SRPTI):
// one 12-byte entry per title of the disc, in the list file's section
// "vmg_ptt_srpt".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// One title's entry.
struct TitleSearchEntry {
  std::uint8_t playback_type = 0;
  std::uint8_t angles = 0;
  std::uint16_t parts = 0;  // chapters
  std::uint16_t parental = 0;
  std::uint8_t title_set = 0;
  std::uint8_t title_in_set = 0;
  std::uint32_t title_set_sa = 0;  // start sector of the title set

  bool operator==(const TitleSearchEntry&) const = default;
};

struct TtSrpt {
  bool header_held = false;  // false: the table is cut before its header, nothing else is read
  std::uint16_t titles = 0;  // as the header says
  std::uint32_t end_address = 0;
  // The entries the table holds whole, title 1 first; fewer than titles when it is cut.
  std::vector<TitleSearchEntry> entries;
  // The entry after them when the table cuts it: its fields as far as the
  // table holds them (the others 0), and how many of its bytes it holds.
  TitleSearchEntry partial;
  std::size_t partial_held = 0;

  bool cut() const { return !header_held || entries.size() < titles; }

  bool operator==(const TtSrpt&) const = default;
};

// Where title n's entry (from 1) lies in the table.
std::size_t tt_srpt_entry_offset(std::size_t n);
// The table from its bytes (ifo/table_bytes.h).
TtSrpt read_tt_srpt(const TableBytes& table);
// The same for the table at the start sector of a file.
TtSrpt read_tt_srpt(const ByteSource& file, std::uint32_t start_sector);

void view_tt_srpt(IfoContext& c, const IfoTable& t);
void disassemble_tt_srpt(IfoContext& c, const IfoTable& t);
// What the disassembly says of the table, no key written.
void report_tt_srpt(IfoContext& c, const IfoTable& t);
void assemble_tt_srpt(IfoContext& c, const IfoTable& t);
TableSize size_tt_srpt(IfoContext& c, const IfoTable& t);
void write_tt_srpt(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
