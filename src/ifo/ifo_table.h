#pragma once
// One row of the IFO table registry (ifo/registry.h): what a table is, where
// its start sector is kept, how it is placed, its contents-page lines and its
// six operations. Every operation receives its own row, so one module serves
// all tables of a kind: it tells them apart by row.domain and keeps their
// stores in arrays of IfoState indexed by domain_index(row.domain).
#include <cstdint>

#include "ifo/ifo_context.h"
#include "ifo/values.h"
#include "platform/bytes.h"
#include "session/ifo_state.h"

namespace quillon {

enum class IfoSide : std::uint8_t { vmg, vts };

// The kinds of table; a kind with several tables has one row per table.
enum class TableKind : std::uint8_t {
  vmgi_mat,
  vtsi_mat,
  tt_srpt,       // VMG_PTT_SRPTI
  vts_ptt_srpt,  // PTT_SRPTI
  vts_pgcit,
  pgci_ut,  // VMGM_PGCI_UT, VTSM_PGCI_UT
  pgci_lu,  // the language units inside them: VMGM_LUI, VTSM_LUI
  vts_tmapt,
  ptl_mait,
  vts_atrt,
  txtdt_mg,
  c_adt,       // VMGM_C_ADT, VTSM_C_ADT, VTS_C_ADT
  vobu_admap,  // VMGM_VOBU_ADMAP, VTSM_VOBU_ADMAP, VTS_VOBU_ADMAP
};

// How the whole-file assembly treats a table.
enum class Placement : std::uint8_t {
  management_table,   // the first table of the file, which lists the others' start sectors
  own_sectors,        // sized, placed on sectors of its own after the management table, written
  inside_unit_table,  // lies inside its unit table (the language units): nothing of its own
  never_assembled,    // shown and disassembled only; its start sector stays 0
};

struct IfoTable;
// The six operations. A row leaves out what its table does not have.
using TableStep = void (*)(IfoContext&, const IfoTable&);
using TableSizer = TableSize (*)(IfoContext&, const IfoTable&);
// Appends the table at the end of out, padded to a sector (ifo/table_writer.h).
using TableWriter = void (*)(IfoContext&, const IfoTable&, ByteWriter& out);

struct IfoTable {
  const char* prefix;  // how its contents-page line begins; Details matches it
  IfoSide side;
  TableKind kind;
  Domain domain;  // which table of its kind: the index of its stores
  Placement placement;
  // Where the management table keeps its start sector (0: none of its own).
  std::uint16_t sa_offset = 0;
  const char* title_line = nullptr;   // the line of a present table
  const char* absent_line = nullptr;  // the "** " line of an absent one
  TableStep view_header = nullptr;    // the contents-page line, remembering where the table lies
  TableStep view = nullptr;           // Details: clears the listing, shows the table
  TableStep disassemble = nullptr;    // writes its sections into the list file in memory
  // What the disassembly says about the table (where it is cut), writing nothing: the
  // disc overview's check. Every row that disassembles has one.
  TableStep report = nullptr;
  TableStep assemble = nullptr;  // fills its assembly store from the list file
  TableSizer size = nullptr;     // of the assembled table; {0, 0} when absent
  TableWriter write = nullptr;   // exactly the sectors size announced
};

}  // namespace quillon
