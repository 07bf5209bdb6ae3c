#pragma once
// The program chain record (PGCI) wherever it occurs: the first-play chain
// behind VMGI_MAT, the menu chains of the language units, the title chains of
// a title set. The callers locate records and name section and key prefix;
// everything about the record itself is here.
//
//   place                  indent  key prefix    section
//   first-play chain         2     "pgc_"        "fp_pgci"
//   VMG menu chain           4     "vmgm_pgc_"   "vmgm_lu%02d_%02d"
//   title set menu chain     4     "vtsm_pgc_"   "vtsm_lu%02d_%02d"
//   title chain              5     "vts_pgc_"    "vts_pgcit%02d"
//
// Assembling one record: assemble_pgc, then layout_pgc (the size), then
// copy_pgc into a zeroed destination of at least that size. Run the three to
// the end for one record before starting the next: the store is shared.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifo/ifo_context.h"
#include "platform/bytes.h"

namespace quillon {

// The caption of every missing-key report of a chain, in all four places.
inline constexpr std::string_view kPgcMissingCaption = "Statement missing in vts_pgcit";
inline constexpr std::string_view kPgcErrorCaption = "Statement error vts_pgcit";

// One command of a chain's command table, as it stands.
using PgcCommand = std::array<std::uint8_t, 8>;

// An entry of the cell playback table.
struct PgcCellPlayback {
  std::uint32_t category = 0;       // the four category bytes, big-endian
  std::uint32_t playback_time = 0;  // BCD hh mm ss and frames with the rate in bits 6-7
  std::uint32_t first_vobu_start = 0;
  std::uint32_t first_ilvu_end = 0;
  std::uint32_t last_vobu_start = 0;
  std::uint32_t last_vobu_end = 0;

  bool operator==(const PgcCellPlayback&) const = default;
};

// An entry of the cell position table.
struct PgcCellPosition {
  std::uint16_t vob_id = 0;
  std::uint8_t cell_id = 0;

  bool operator==(const PgcCellPosition&) const = default;
};

// Where a record is cut: what lies beyond the data, at which byte of the record.
struct PgcCut {
  std::string what;
  std::size_t offset = 0;

  bool operator==(const PgcCut&) const = default;
};

// A program chain record as read_pgc reads it. bytes holds the record as far as its counts
// and offsets reach inside the data, which the view and the disassembly walk. The fields
// are the record's parts in record order up to the first one that lies beyond the data
// (cut then says which): what the disassembly writes, and what the disc model reads.
struct Pgc {
  std::uint32_t offset = 0;  // of the record in the data
  std::size_t size = 0;      // bytes from the record's start to the end of the data
  bool outside = false;      // the record begins beyond the data (size is then the data's)
  std::vector<std::uint8_t> bytes;
  std::optional<PgcCut> cut;

  bool has_counts = false;  // the counts lie inside: there is a chain to speak of
  std::uint8_t programs = 0;
  std::uint8_t cells = 0;
  std::uint32_t playback_time = 0;  // BCD, as in a cell's entry
  std::uint32_t prohibited_user_ops = 0;
  std::array<std::uint16_t, 8> audio_control{};
  std::array<std::uint32_t, 32> subpicture_control{};
  std::uint16_t next_pgc = 0;
  std::uint16_t previous_pgc = 0;
  std::uint16_t go_up_pgc = 0;
  std::uint8_t playback_mode = 0;
  std::uint8_t still_time = 0;
  std::array<std::uint32_t, 16> palette{};  // 0, Y, Cr, Cb
  // Where the four parts begin in the record (0: the part is absent).
  std::uint16_t command_table_at = 0;
  std::uint16_t program_map_at = 0;
  std::uint16_t cell_playback_at = 0;
  std::uint16_t cell_position_at = 0;
  std::array<std::vector<PgcCommand>, 3> commands;  // pre, post and cell commands
  std::vector<std::uint8_t> program_map;            // each program's entry cell
  std::vector<PgcCellPlayback> cell_playback;
  std::vector<PgcCellPosition> cell_position;

  bool operator==(const Pgc&) const = default;
};

// The record at buffer[offset], bounded by the end of buffer.
Pgc read_pgc(Bytes buffer, std::uint32_t offset);

// The text view of the record into the listing, every line after indent spaces. Counts and
// offsets that point past the end of the data are not followed: what lies inside is shown,
// then one line saying where the record is cut, and the view ends there.
void view_pgc(IfoContext& c, std::uint16_t indent, const Pgc& pgc);
void view_pgc(IfoContext& c, std::uint16_t indent, Bytes buffer, std::uint32_t offset);

// The record as keys (each beginning with key_prefix) of the section in the in-memory list
// file. A record cut by the end of the data writes the keys of what lies inside, then says
// where it is cut in a message box (caption "IFO disassembler error!").
void disassemble_pgc(IfoContext& c, const Pgc& pgc, std::string_view key_prefix,
                     std::string_view section);
// The two halves of disassemble_pgc: the keys alone, and what it says where the record is cut.
void write_pgc_keys(IfoContext& c, const Pgc& pgc, std::string_view key_prefix,
                    std::string_view section);
void report_pgc(IfoContext& c, const Pgc& pgc, std::string_view section);
// True when report_pgc has something to say (its section need not be named otherwise).
inline bool pgc_reports(const Pgc& pgc) {
  return pgc.outside || pgc.cut.has_value();
}
void disassemble_pgc(IfoContext& c, Bytes buffer, std::uint32_t offset, std::string_view key_prefix,
                     std::string_view section);

// How many bytes from buffer[offset] on the record's parts cover, as its counts and offsets
// say, bounded by the end of buffer: what showing or disassembling it walks.
std::size_t pgc_extent(Bytes buffer, std::uint32_t offset);

// Reads the record from the section of the loaded list file into
// c.ifo.pgc_assembly. Problems are reported in message boxes; never stops early.
void assemble_pgc(IfoContext& c, std::string_view section, std::string_view key_prefix);
// Fills the four start offsets of the assembled fixed part; the record's size in bytes.
std::uint16_t layout_pgc(IfoContext& c);
// Copies the assembled record into destination (its size is the capacity) in
// record order, then releases the cell records. A part that does not fit ends
// the copy with "Internal error, data size exceeds buffer size" / "EC101".
void copy_pgc(IfoContext& c, std::span<std::uint8_t> destination);

}  // namespace quillon
