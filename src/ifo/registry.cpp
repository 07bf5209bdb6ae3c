#include "ifo/registry.h"

#include <algorithm>

#include "ifo/chains/c_adt.h"
#include "ifo/chains/pgci_ut.h"
#include "ifo/chains/tmapt.h"
#include "ifo/chains/vobu_admap.h"
#include "ifo/chains/vts_pgcit.h"
#include "ifo/ptl_mait.h"
#include "ifo/table_bytes.h"
#include "ifo/tt_srpt.h"
#include "ifo/txtdt_mg.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vts_atrt.h"
#include "ifo/vts_ptt_srpt.h"
#include "ifo/vtsi_mat.h"

namespace quillon {

namespace {

constexpr IfoSide vts = IfoSide::vts;
constexpr IfoSide vmg = IfoSide::vmg;
constexpr Placement own = Placement::own_sectors;

constexpr IfoTable kTables[] = {
    {.prefix = "VTSI_MAT",
     .side = vts,
     .kind = TableKind::vtsi_mat,
     .domain = Domain::vts,
     .placement = Placement::management_table,
     .title_line = "VTSI_MAT IFO File: Video Title Set Information Management Table",
     .view_header = view_vtsi_mat_header,
     .view = view_vtsi_mat,
     .disassemble = disassemble_vtsi_mat},
    {.prefix = "PTT_SRPTI",
     .side = vts,
     .kind = TableKind::vts_ptt_srpt,
     .domain = Domain::vts,
     .placement = own,
     .sa_offset = vtsi::kPttSrptSa,
     .title_line = "PTT_SRPTI IFO File: Part of title search pointer table information",
     .absent_line = "** PTT_SRPTI IFO File: There is no Part of title search pointer table.",
     .view_header = view_table_line,
     .view = view_vts_ptt_srpt,
     .disassemble = disassemble_vts_ptt_srpt,
     .assemble = assemble_vts_ptt_srpt,
     .size = size_vts_ptt_srpt,
     .write = write_vts_ptt_srpt},
    {.prefix = "VTS_PGCITI",
     .side = vts,
     .kind = TableKind::vts_pgcit,
     .domain = Domain::vts,
     .placement = own,
     .sa_offset = vtsi::kPgcitSa,
     .title_line = "VTS_PGCITI IFO File: Video title set Program Chain Information Table",
     .absent_line =
         "** VTS_PGCITI IFO File: There is no Video title set Program Chain Information Table",
     .view_header = view_vts_pgcit_header,
     .view = view_vts_pgcit,
     .disassemble = disassemble_vts_pgcit,
     .assemble = assemble_vts_pgcit,
     .size = size_vts_pgcit,
     .write = write_vts_pgcit},
    {.prefix = "VTSM_PGCI_UT",
     .side = vts,
     .kind = TableKind::pgci_ut,
     .domain = Domain::vtsm,
     .placement = own,
     .sa_offset = vtsi::kMenuPgciUtSa,
     .title_line = "VTSM_PGCI_UT File: Video Title Set Menu PGCI Unit Table",
     .absent_line = "** VTSM_PGCI_UT File: There is no Video Title Set Menu PGCI Unit Table",
     .view_header = view_pgci_ut_header,
     .view = view_pgci_ut,
     .disassemble = disassemble_pgci_ut,
     .assemble = assemble_pgci_ut,
     .size = size_pgci_ut,
     .write = write_pgci_ut},
    // The language units live inside the unit table: its start sector, no placement of their own.
    {.prefix = "VTSM_LUI",
     .side = vts,
     .kind = TableKind::pgci_lu,
     .domain = Domain::vtsm,
     .placement = Placement::inside_unit_table,
     .sa_offset = vtsi::kMenuPgciUtSa,
     .title_line = "VTSM_LUI IFO File: Video Title Set Menu Language Unit Table",
     .absent_line = "** VTSM_LU File: There is no Video Title Set Menu Language Unit Table",
     .view_header = view_pgci_lu_header,
     .view = view_pgci_lu,
     .disassemble = disassemble_pgci_lu},
    {.prefix = "VTS_TMAPT",
     .side = vts,
     .kind = TableKind::vts_tmapt,
     .domain = Domain::vts,
     .placement = own,
     .sa_offset = vtsi::kTmaptSa,
     .title_line = "VTS_TMAPTI IFO File: Video title set Time Map Table",
     .absent_line = "** VTS_TMAPTI IFO File: There is no Video Title Set Time Map Table",
     .view_header = view_vts_tmapt_header,
     .view = view_vts_tmapt,
     .disassemble = disassemble_vts_tmapt,
     .assemble = assemble_vts_tmapt,
     .size = size_vts_tmapt,
     .write = write_vts_tmapt},
    {.prefix = "VTSM_C_ADT",
     .side = vts,
     .kind = TableKind::c_adt,
     .domain = Domain::vtsm,
     .placement = own,
     .sa_offset = vtsi::kMenuCAdtSa,
     .title_line = "VTSM_C_ADT IFO File: Video Title Set Menu Cell Address Table",
     .absent_line = "** VTSM_C_ADT IFO File: There is no Video Title Set Menu Cell Address Table",
     .view_header = view_c_adt_header,
     .view = view_c_adt,
     .disassemble = disassemble_c_adt,
     .assemble = assemble_c_adt,
     .size = size_c_adt,
     .write = write_c_adt},
    {.prefix = "VTSM_VOBU_ADMAP",
     .side = vts,
     .kind = TableKind::vobu_admap,
     .domain = Domain::vtsm,
     .placement = own,
     .sa_offset = vtsi::kMenuVobuAdmapSa,
     .title_line = "VTSM_VOBU_ADMAP IFO File: Video Title Set Menu VOBU Address Map Table",
     .absent_line =
         "** VTSM_VOBU_ADMAP IFO File: There is no Video Title Set Menu VOBU Address Map Table",
     .view_header = view_vobu_admap_header,
     .view = view_vobu_admap,
     .disassemble = disassemble_vobu_admap,
     .assemble = assemble_vobu_admap,
     .size = size_vobu_admap,
     .write = write_vobu_admap},
    {.prefix = "VTS_C_ADT",
     .side = vts,
     .kind = TableKind::c_adt,
     .domain = Domain::vts,
     .placement = own,
     .sa_offset = vtsi::kCAdtSa,
     .title_line = "VTS_C_ADT IFO File: Video Title Set Cell Address Table",
     .absent_line = "** VTS_C_ADT IFO File: There is no Video Title Set Cell Address Table",
     .view_header = view_c_adt_header,
     .view = view_c_adt,
     .disassemble = disassemble_c_adt,
     .assemble = assemble_c_adt,
     .size = size_c_adt,
     .write = write_c_adt},
    {.prefix = "VTS_VOBU_ADMAP",
     .side = vts,
     .kind = TableKind::vobu_admap,
     .domain = Domain::vts,
     .placement = own,
     .sa_offset = vtsi::kVobuAdmapSa,
     .title_line = "VTS_VOBU_ADMAP IFO File: Video Title Set Menu VOBU Address Map Table",
     .absent_line =
         "** VTS_VOBU_ADMAP IFO File: There is no Video Title Set Menu VOBU Address Map Table",
     .view_header = view_vobu_admap_header,
     .view = view_vobu_admap,
     .disassemble = disassemble_vobu_admap,
     .assemble = assemble_vobu_admap,
     .size = size_vobu_admap,
     .write = write_vobu_admap},

    {.prefix = "VMGI_MAT",
     .side = vmg,
     .kind = TableKind::vmgi_mat,
     .domain = Domain::vmgm,
     .placement = Placement::management_table,
     .title_line = "VMGI_MAT IFO File: Video Manager Information Management Table",
     .view_header = view_vmgi_mat_header,
     .view = view_vmgi_mat,
     .disassemble = disassemble_vmgi_mat},
    {.prefix = "VMG_PTT",
     .side = vmg,
     .kind = TableKind::tt_srpt,
     .domain = Domain::vmgm,
     .placement = own,
     .sa_offset = vmgi::kTtSrptSa,
     .title_line = "VMG_PTT_SRPTI IFO File: Part of title search pointer table information",
     .absent_line = "** VMG_PTT_SRPTI IFO File: There is no Part of title search pointer table.",
     .view_header = view_table_line,
     .view = view_tt_srpt,
     .disassemble = disassemble_tt_srpt,
     .assemble = assemble_tt_srpt,
     .size = size_tt_srpt,
     .write = write_tt_srpt},
    {.prefix = "VMGM_PGCI_UT",
     .side = vmg,
     .kind = TableKind::pgci_ut,
     .domain = Domain::vmgm,
     .placement = own,
     .sa_offset = vmgi::kMenuPgciUtSa,
     .title_line = "VMGM_PGCI_UT File: Video Manager Menu PGCI Unit Table",
     .absent_line = "** VMGM_PGCI_UT File: There is no Video Manager Menu PGCI Unit Table",
     .view_header = view_pgci_ut_header,
     .view = view_pgci_ut,
     .disassemble = disassemble_pgci_ut,
     .assemble = assemble_pgci_ut,
     .size = size_pgci_ut,
     .write = write_pgci_ut},
    {.prefix = "VMGM_LUI",
     .side = vmg,
     .kind = TableKind::pgci_lu,
     .domain = Domain::vmgm,
     .placement = Placement::inside_unit_table,
     .sa_offset = vmgi::kMenuPgciUtSa,
     .title_line = "VMGM_LUI IFO File: Video Manager Menu Language Unit Table",
     .absent_line = "** VMGM_LU File: There is no Video Manager Menu Language Unit Table",
     .view_header = view_pgci_lu_header,
     .view = view_pgci_lu,
     .disassemble = disassemble_pgci_lu},
    // Shown and disassembled, never assembled: its start sector stays 0, and
    // the assembly's "Left out" lines name it.
    {.prefix = "VMG_MAIT",
     .side = vmg,
     .kind = TableKind::ptl_mait,
     .domain = Domain::vmgm,
     .placement = Placement::never_assembled,
     .sa_offset = vmgi::kPtlMaitSa,
     .title_line = "VMG_MAIT IFO File: Parental Management Information Table",
     .absent_line = "** VMG_MAIT IFO File: There is no Parental Management Information Table.",
     .view_header = view_table_line,
     .view = view_ptl_mait,
     .disassemble = disassemble_ptl_mait},
    {.prefix = "VMG_ATRT",
     .side = vmg,
     .kind = TableKind::vts_atrt,
     .domain = Domain::vmgm,
     .placement = own,
     .sa_offset = vmgi::kVtsAtrtSa,
     .title_line = "VMG_ATRT IFO File: Video Title Set Attribute Table",
     .absent_line = "** VMG_ATRT IFO File: There is no Video Title Set Attribute Table.",
     .view_header = view_table_line,
     .view = view_vts_atrt,
     .disassemble = disassemble_vts_atrt,
     .assemble = assemble_vts_atrt,
     .size = size_vts_atrt,
     .write = write_vts_atrt},
    // The text data manager is shown but never assembled: its start sector stays 0.
    {.prefix = "VMG_TXTDT",
     .side = vmg,
     .kind = TableKind::txtdt_mg,
     .domain = Domain::vmgm,
     .placement = Placement::never_assembled,
     .sa_offset = vmgi::kTxtdtMgSa,
     .title_line = "VMG_TXTDT_MGI IFO File: Text Dataa Manager information",
     .absent_line = "** VMG_TXTDT_MGI IFO File: There is no Text Data Manager information.",
     .view_header = view_table_line,
     .view = view_txtdt_mg,
     .disassemble = disassemble_txtdt_mg},
    {.prefix = "VMGM_C_ADT",
     .side = vmg,
     .kind = TableKind::c_adt,
     .domain = Domain::vmgm,
     .placement = own,
     .sa_offset = vmgi::kMenuCAdtSa,
     .title_line = "VMGM_C_ADT IFO File: VMGM Cell Address Table information",
     .absent_line = "** VMGM_C_ADT IFO File: There is no VMGM Cell Address Table information.",
     .view_header = view_c_adt_header,
     .view = view_c_adt,
     .disassemble = disassemble_c_adt,
     .assemble = assemble_c_adt,
     .size = size_c_adt,
     .write = write_c_adt},
    {.prefix = "VMGM_VOBU_ADMAP",
     .side = vmg,
     .kind = TableKind::vobu_admap,
     .domain = Domain::vmgm,
     .placement = own,
     .sa_offset = vmgi::kMenuVobuAdmapSa,
     .title_line = "VMGM_VOBU_ADMAP IFO File: Video Title Set Menu VOBU Address Map Table",
     .absent_line =
         "** VMGM_VOBU_ADMAP IFO File: There is no Video Title Set Menu VOBU Address Map Table",
     .view_header = view_vobu_admap_header,
     .view = view_vobu_admap,
     .disassemble = disassemble_vobu_admap,
     .assemble = assemble_vobu_admap,
     .size = size_vobu_admap,
     .write = write_vobu_admap},
};

// The drivers call these without asking: every table has its contents-page line,
// and every table placed on sectors of its own is read, sized and written.
static_assert(std::ranges::all_of(kTables, [](const IfoTable& t) {
  return t.view_header != nullptr &&
         (t.placement != Placement::own_sectors || (t.assemble && t.size && t.write));
}));

}  // namespace

std::span<const IfoTable> ifo_tables() {
  return kTables;
}

bool line_names_table(const std::string& line, const IfoTable& t) {
  return line.compare(0, std::char_traits<char>::length(t.prefix), t.prefix) == 0;
}

const IfoTable* table_of_line(const std::string& line) {
  for (const IfoTable& t : kTables)
    if (line_names_table(line, t)) return &t;
  return nullptr;
}

void show_table_header(IfoContext& c, const IfoTable& t) {
  t.view_header(c, t);
}

}  // namespace quillon
