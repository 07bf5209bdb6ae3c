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
#include <cstdint>
#include <span>
#include <string_view>

#include "ifo/ifo_context.h"
#include "platform/bytes.h"

namespace quillon {

// The caption of every missing-key report of a chain, in all four places.
inline constexpr std::string_view kPgcMissingCaption = "Statement missing in vts_pgcit";
inline constexpr std::string_view kPgcErrorCaption = "Statement error vts_pgcit";

// The text view of the record at buffer[offset] into the listing, every line
// after indent spaces. Counts and offsets that point past the end of buffer
// are not followed: what lies inside is shown, then one line saying where the
// record is cut, and the view ends there.
void view_pgc(IfoContext& c, std::uint16_t indent, Bytes buffer, std::uint32_t offset);

// The record at buffer[offset] as keys (each beginning with key_prefix) of the
// section in the in-memory list file. A record cut by the end of buffer writes
// the keys of what lies inside, then says where it is cut in a message box
// (caption "IFO disassembler error!").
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
