#pragma once
// The time map table of a title set, VTS_TMAPT: for each title program chain
// the sector addresses of its video at regular time steps. The store is
// IfoState::vts_tmapt.
//
//   offset 0  number of time maps (16 bits), 2 reserved, 4 end address (32 bits)
//   offset 8  start offset of each map from the table's start (32 bits each)
//   each map: time unit (8 bits), reserved, entry count (16 bits), then the
//             entries (32 bits: bit 31 a discontinuity, bits 30-0 the sector)
//
// List file: section "vts_tmapt" with "vts_tmap_ns" and "vts_tmapt_ea", section
// "vts_tmapti" with, per map i, "vts_tmap%02d_sa" (written as "%d.", not read),
// "vts_tmap%02d_tmu", "vts_tmap%02d_map_en_ns" and per entry j
// "vts_tmap%02d_entry%02d_discon" ("1" or "0") and "..._address".
#include <cstdint>
#include <string>
#include <vector>

#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// One time map: its time unit and entries (bit 31 the discontinuity flag).
struct TimeMap {
  std::uint32_t offset = 0;  // from the table's start
  std::uint8_t time_unit = 0;
  std::uint16_t count = 0;  // entries as the map says; entries holds those read
  std::vector<std::uint32_t> entries;

  bool operator==(const TimeMap&) const = default;
};

// Where the reading of a time map table stopped before its end.
struct TimeMapStop {
  enum class Kind : std::uint8_t { none, cut, overlap } kind = Kind::none;
  std::string what;  // cut: what lies beyond the table, at byte at
  std::size_t at = 0;
  std::uint32_t map = 0;   // overlap: the map that begins at byte at,
  std::size_t before = 0;  // before the end of what comes before it

  bool operator==(const TimeMapStop&) const = default;
};

// The table as read: the maps in order up to the first that is cut or overlaps what comes
// before it (stop says which; a cut map keeps the entries inside).
struct VtsTmapt {
  bool header_inside = false;
  std::uint16_t count = 0;
  std::uint32_t end_address = 0;
  std::vector<TimeMap> maps;
  TimeMapStop stop;

  bool operator==(const VtsTmapt&) const = default;
};
VtsTmapt read_vts_tmapt(Bytes table);
// The table at the start sector of the file.
VtsTmapt read_vts_tmapt(const ByteSource& file, std::uint32_t start_sector);

void view_vts_tmapt_header(IfoContext& c, const IfoTable& t);
void view_vts_tmapt(IfoContext& c, const IfoTable& t);
void disassemble_vts_tmapt(IfoContext& c, const IfoTable& t);
// What the disassembly says about the table (where it is cut), writing no key.
void report_vts_tmapt(IfoContext& c, const IfoTable& t);
void assemble_vts_tmapt(IfoContext& c, const IfoTable& t);
TableSize size_vts_tmapt(IfoContext& c, const IfoTable& t);
void write_vts_tmapt(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
