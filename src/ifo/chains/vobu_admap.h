#pragma once
// The VOBU address maps: VMGM_VOBU_ADMAP of the video manager menus,
// VTSM_VOBU_ADMAP of a title set's menus and VTS_VOBU_ADMAP of its titles.
// One layout, one module; the registry row's domain says which map, and the
// stores are IfoState::vobu_admap[domain_index].
//
//   offset 0  end address (32 bits)
//   offset 4  start sector of VOBU 1, 2, ... (32 bits each); (end address - 3) / 4 of them
//
// List file: one key "vobu_sa%04d" an entry (more digits from 10000 on) in the
// section "vts_vobu_admap" (both VMGM and VTS maps; they live in different list
// files) or "vtsm_vobu_admap"; no count key, the first missing key ends the map.
#include <cstdint>
#include <vector>

#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// The map as read: the start sector of each VOBU its end address gives, as far as they lie inside.
struct VobuAdmap {
  bool header_inside = false;
  std::uint32_t end_address = 0;
  std::size_t entries = 0;  // as the end address gives; sectors holds those inside
  std::vector<std::uint32_t> sectors;

  bool operator==(const VobuAdmap&) const = default;
};
VobuAdmap read_vobu_admap(Bytes map);
// The map at the start sector of the file.
VobuAdmap read_vobu_admap(const ByteSource& file, std::uint32_t start_sector);

void view_vobu_admap_header(IfoContext& c, const IfoTable& t);
void view_vobu_admap(IfoContext& c, const IfoTable& t);
void disassemble_vobu_admap(IfoContext& c, const IfoTable& t);
// What the disassembly says about the map (where it is cut), writing no key.
void report_vobu_admap(IfoContext& c, const IfoTable& t);
void assemble_vobu_admap(IfoContext& c, const IfoTable& t);
TableSize size_vobu_admap(IfoContext& c, const IfoTable& t);
void write_vobu_admap(IfoContext& c, const IfoTable& t, ByteWriter& out);

}  // namespace quillon
