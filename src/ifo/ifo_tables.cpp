#include "ifo/ifo_tables.h"

#include <cinttypes>

#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "platform/format.h"

namespace quillon {

namespace {

constexpr IfoSide vts = IfoSide::vts;
constexpr IfoSide vmg = IfoSide::vmg;

// Rows without operations are the tables whose modules are still to come.
const IfoTable kTables[] = {
    {"VTSI_MAT", vts, 0, false, "VTSI_MAT IFO File: Video Title Set Information Management Table",
     nullptr, view_vtsi_mat_header, view_vtsi_mat, disassemble_vtsi_mat, nullptr, nullptr, nullptr},
    {"PTT_SRPTI", vts, vtsi::kPttSrptSa, true,
     "PTT_SRPTI IFO File: Part of title search pointer table information",
     "** PTT_SRPTI IFO File: There is no Part of title search pointer table.", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"VTS_PGCITI", vts, vtsi::kPgcitSa, true,
     "VTS_PGCITI IFO File: Video title set Program Chain Information Table",
     "** VTS_PGCITI IFO File: There is no Video title set Program Chain Information Table", nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {"VTSM_PGCI_UT", vts, vtsi::kMenuPgciUtSa, true,
     "VTSM_PGCI_UT File: Video Title Set Menu PGCI Unit Table",
     "** VTSM_PGCI_UT File: There is no Video Title Set Menu PGCI Unit Table", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    // The language units live inside the unit table: its start sector, no placement of their own.
    {"VTSM_LUI", vts, vtsi::kMenuPgciUtSa, false,
     "VTSM_LUI IFO File: Video Title Set Menu Language Unit Table",
     "** VTSM_LU File: There is no Video Title Set Menu Language Unit Table", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"VTS_TMAPT", vts, vtsi::kTmaptSa, true, "VTS_TMAPTI IFO File: Video title set Time Map Table",
     "** VTS_TMAPTI IFO File: There is no Video Title Set Time Map Table", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"VTSM_C_ADT", vts, vtsi::kMenuCAdtSa, true,
     "VTSM_C_ADT IFO File: Video Title Set Menu Cell Address Table",
     "** VTSM_C_ADT IFO File: There is no Video Title Set Menu Cell Address Table", nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr},
    {"VTSM_VOBU_ADMAP", vts, vtsi::kMenuVobuAdmapSa, true,
     "VTSM_VOBU_ADMAP IFO File: Video Title Set Menu VOBU Address Map Table",
     "** VTSM_VOBU_ADMAP IFO File: There is no Video Title Set Menu VOBU Address Map Table",
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {"VTS_C_ADT", vts, vtsi::kCAdtSa, true,
     "VTS_C_ADT IFO File: Video Title Set Cell Address Table",
     "** VTS_C_ADT IFO File: There is no Video Title Set Cell Address Table", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"VTS_VOBU_ADMAP", vts, vtsi::kVobuAdmapSa, true,
     "VTS_VOBU_ADMAP IFO File: Video Title Set Menu VOBU Address Map Table",
     "** VTS_VOBU_ADMAP IFO File: There is no Video Title Set Menu VOBU Address Map Table", nullptr,
     nullptr, nullptr, nullptr, nullptr, nullptr},

    {"VMGI_MAT", vmg, 0, false, "VMGI_MAT IFO File: Video Manager Information Management Table",
     nullptr, view_vmgi_mat_header, view_vmgi_mat, disassemble_vmgi_mat, nullptr, nullptr, nullptr},
    {"VMG_PTT", vmg, vmgi::kTtSrptSa, true,
     "VMG_PTT_SRPTI IFO File: Part of title search pointer table information",
     "** VMG_PTT_SRPTI IFO File: There is no Part of title search pointer table.", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"VMGM_PGCI_UT", vmg, vmgi::kMenuPgciUtSa, true,
     "VMGM_PGCI_UT File: Video Manager Menu PGCI Unit Table",
     "** VMGM_PGCI_UT File: There is no Video Manager Menu PGCI Unit Table", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"VMGM_LUI", vmg, vmgi::kMenuPgciUtSa, false,
     "VMGM_LUI IFO File: Video Manager Menu Language Unit Table",
     "** VMGM_LU File: There is no Video Manager Menu Language Unit Table", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"VMG_MAIT", vmg, vmgi::kPtlMaitSa, true,
     "VMG_MAIT IFO File: Parental Management Information Table",
     "** VMG_MAIT IFO File: There is no Parental Management Information Table.", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"VMG_ATRT", vmg, vmgi::kVtsAtrtSa, true, "VMG_ATRT IFO File: Video Title Set Attribute Table",
     "** VMG_ATRT IFO File: There is no Video Title Set Attribute Table.", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    // The text data manager is shown but never assembled: its start sector stays 0.
    {"VMG_TXTDT", vmg, vmgi::kTxtdtMgSa, false,
     "VMG_TXTDT_MGI IFO File: Text Dataa Manager information",
     "** VMG_TXTDT_MGI IFO File: There is no Text Data Manager information.", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"VMGM_C_ADT", vmg, vmgi::kMenuCAdtSa, true,
     "VMGM_C_ADT IFO File: VMGM Cell Address Table information",
     "** VMGM_C_ADT IFO File: There is no VMGM Cell Address Table information.", nullptr, nullptr,
     nullptr, nullptr, nullptr, nullptr},
    {"VMGM_VOBU_ADMAP", vmg, vmgi::kMenuVobuAdmapSa, true,
     "VMGM_VOBU_ADMAP IFO File: Video Title Set Menu VOBU Address Map Table",
     "** VMGM_VOBU_ADMAP IFO File: There is no Video Title Set Menu VOBU Address Map Table",
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

std::span<const IfoTable> ifo_tables() {
  return kTables;
}

const IfoTable* table_of_line(const std::string& line) {
  for (const IfoTable& t : kTables)
    if (line.compare(0, std::char_traits<char>::length(t.prefix), t.prefix) == 0) return &t;
  return nullptr;
}

Bytes management_buffer(const Session& s, IfoSide side) {
  if (side == IfoSide::vts) return s.ifo.vtsi_mat;
  return s.ifo.vmgi_mat;
}

std::uint32_t table_start_sector(const Session& s, const IfoTable& t) {
  if (!t.sa_offset) return 0;
  return get_be32(management_buffer(s, t.side), t.sa_offset);
}

void show_table_header(Session& s, const IfoTable& t) {
  if (t.view_header) {
    t.view_header(s);
    return;
  }
  std::uint32_t sa = table_start_sector(s, t);
  // The language units name the sector of the unit table that holds them.
  if (sa == 0)
    s.app.listing.add_line(t.absent_line);
  else
    s.app.listing.add_linef("%s: at sector %" PRIu32 ", not decoded yet", t.title_line, sa);
}

std::uint32_t place_sectors(std::span<const std::uint32_t> sizes, std::uint32_t first,
                            std::span<std::uint32_t> starts) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (i < starts.size()) starts[i] = sizes[i] ? first + sum : 0;
    sum += sizes[i];
  }
  return sum;
}

std::vector<PlacedTable> place_tables(Session& s, IfoSide side, std::uint32_t first,
                                      std::uint32_t& total_sectors) {
  std::vector<PlacedTable> placed;
  for (const IfoTable& t : kTables)
    if (t.side == side && t.placed) placed.push_back({&t, t.size ? t.size(s) : TableSize{}, 0});
  std::vector<std::uint32_t> sizes, starts(placed.size());
  for (const PlacedTable& p : placed) sizes.push_back(p.size.sectors);
  total_sectors = place_sectors(sizes, first, starts);
  for (std::size_t i = 0; i < placed.size(); ++i) placed[i].start = starts[i];
  return placed;
}

void store_start_sectors(std::span<std::uint8_t> mat, const std::vector<PlacedTable>& placed) {
  for (const PlacedTable& p : placed) put_be32(mat, p.table->sa_offset, p.start);
}

bool write_placed_tables(Session& s, File& out, const std::vector<PlacedTable>& placed,
                         const std::string& object_path) {
  for (const PlacedTable& p : placed) {
    if (!p.table->write) continue;
    std::uint64_t before = out.tell();
    if (!p.table->write(s, out)) {
      s.shell.message_box(format("Can not write %s", object_path.c_str()), "File system error!",
                          MessageType::ok);
      return false;
    }
    // The writer must fill exactly the sectors its size function announced,
    // or every table after it would land off its start sector.
    std::uint64_t expected = p.size.sectors ? std::uint64_t{p.start} * kSectorSize : before;
    expected += std::uint64_t{p.size.sectors} * kSectorSize;
    if (out.tell() != expected ||
        (p.size.sectors && before != std::uint64_t{p.start} * kSectorSize)) {
      s.shell.message_box(
          format("Table %s does not fill the %" PRIu32 " sectors placed for it at sector %" PRIu32,
                 p.table->prefix, p.size.sectors, p.start),
          "IFO assembler error!", MessageType::ok);
      return false;
    }
  }
  return true;
}

void run_table_readers(Session& s, IfoSide side) {
  auto tables = ifo_tables();
  for (auto it = tables.rbegin(); it != tables.rend(); ++it)
    if (it->side == side && it->assemble) it->assemble(s);
}

}  // namespace quillon
