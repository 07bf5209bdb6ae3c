#pragma once
// VTS_PTT_SRPT, a title set's part-of-title search pointer table (PTT_SRPTI):
// for each title of the set (title unit), the program chain and program where
// each of its parts (chapters) begins; the list file's section "vts_ptt_srpt".
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// Where a part of a title (a chapter) begins.
struct PartOfTitle {
  std::uint16_t pgcn = 0;  // program chain
  std::uint8_t pgn = 0;    // program in it

  bool operator==(const PartOfTitle&) const = default;
};

struct TitleUnit {
  std::uint32_t start = 0;  // byte address of its first entry
  std::vector<PartOfTitle> parts;

  bool operator==(const TitleUnit&) const = default;
};

// Why the walk of the units stopped before the last unit's end.
enum class TitleUnitCut : std::uint8_t {
  none,
  first_entry,  // the unit begins beyond the table
  overlap,      // the unit begins inside what comes before it
  entry,        // an entry lies beyond the bytes
};

struct VtsPttSrpt {
  bool header_held = false;  // false: the table is cut before its header, nothing else is read
  std::uint16_t units_declared = 0;
  std::uint32_t end_address = 0;
  // The start addresses the table holds; fewer than declared when it is cut among them.
  std::vector<std::uint32_t> starts;
  // The units walked, in order: the units of the start addresses held, up to the first
  // that is cut (which is the last, with the entries before its cut).
  std::vector<TitleUnit> units;
  TitleUnitCut unit_cut = TitleUnitCut::none;
  std::size_t cut_at = 0;      // where the cut unit begins, or its entry lies
  std::size_t cut_before = 0;  // for an overlap: where what comes before it ends

  bool starts_cut() const { return header_held && starts.size() < units_declared; }

  bool operator==(const VtsPttSrpt&) const = default;
};

// Where the start address of unit n (from 1) lies in the table.
std::size_t vts_ptt_srpt_start_offset(std::size_t n);
// The table from its bytes (ifo/table_bytes.h). Units lie one after the other behind
// the start addresses; the walk ends at one that begins inside what comes before it, so
// a hostile table of units that all span the same entries costs no more than its size.
VtsPttSrpt read_vts_ptt_srpt(const TableBytes& table);
// The same for the table at the start sector of a file.
VtsPttSrpt read_vts_ptt_srpt(const ByteSource& file, std::uint32_t start_sector);

void view_vts_ptt_srpt(IfoContext& c, const IfoTable& t);
void disassemble_vts_ptt_srpt(IfoContext& c, const IfoTable& t);
// What the disassembly would say of a cut table, without its keys.
void report_vts_ptt_srpt(IfoContext& c, const IfoTable& t);
// The entries of a unit are the ptt_srp_pgcn_X_Y keys between its ttu_saNN
// and the next unit's, in file order: PGCN X, PGN Y. A unit without its
// ttu_saNN key takes ptt_srp_pgcn_T_1, _2, ... (T its number) up to the first
// missing one.
void assemble_vts_ptt_srpt(IfoContext& c, const IfoTable& t);
TableSize size_vts_ptt_srpt(IfoContext& c, const IfoTable& t);
void write_vts_ptt_srpt(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
