#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/profile_file.h"
#include "session/pgc_assembly.h"

namespace quillon {

// Which table of a kind a registry row is, by the objects it serves: the video
// manager menus, the title set menus, the titles. A kind of several tables (the
// cell address tables, the VOBU address maps, the PGCI unit tables with their
// language units) keeps its stores in an array indexed by domain_index; a kind
// of one table names the domain of its file (vmgm for the video manager's).
enum class Domain : std::uint8_t { vmgm, vtsm, vts };
inline constexpr std::size_t kDomains = 3;
constexpr std::size_t domain_index(Domain d) {
  return static_cast<std::size_t>(d);
}

// A table of the IFO file shown, read whole from its start up to its end address, as far
// as the file holds it (ifo/table_bytes.h reads it and reports where it is cut).
struct TableBytes {
  std::uint64_t offset = 0;
  // What the table says it holds: end address + 1, or the header alone while
  // the end address itself cannot be read.
  std::uint64_t declared = 0;
  std::uint64_t file_length = 0;
  // The bytes inside both the table and the file.
  std::vector<std::uint8_t> bytes;

  Bytes data() const { return bytes; }
  std::size_t size() const { return bytes.size(); }
  bool fits(std::size_t at, std::size_t n) const {
    return at <= bytes.size() && n <= bytes.size() - at;
  }
};

// The view state and assembly store of each table kind, one struct per kind,
// filled in by the kind's module (ifo/registry.h tells how a module plugs in).
// The tables whose readers build them whole keep the bytes to be written
// (empty when the table is absent); the writer empties them.
struct TitleSearchState {  // TT_SRPT
  std::vector<std::uint8_t> assembled;
};
struct PartOfTitleState {  // VTS_PTT_SRPT
  std::vector<std::uint8_t> assembled;
};
struct TitleSetAttributeState {  // VTS_ATRT
  std::vector<std::uint8_t> assembled;
};
// VTS_TMAPT (ifo/chains/tmapt.h).
struct TimeMapState {
  std::uint64_t offset = 0;  // of the table in the file shown, set by the header step
  struct Map {
    std::uint8_t time_unit = 0;
    std::vector<std::uint32_t> entries;  // bit 31 the discontinuity flag
  };
  bool assembled = false;  // the list file has the table (with maps or without), until written
  std::vector<Map> maps;
};
// VMGM_C_ADT, VTSM_C_ADT, VTS_C_ADT (ifo/chains/c_adt.h).
struct CellAddressState {
  std::uint64_t offset = 0;  // of the table in the file shown, set by the header step
  // Assembled, until written: the VOB count and the 12-byte entries in file order.
  bool assembled = false;  // the list file has the table (with entries or without)
  std::uint16_t vob_count = 0;
  std::vector<std::uint8_t> entries;
};
// VMGM_VOBU_ADMAP, VTSM_VOBU_ADMAP, VTS_VOBU_ADMAP (ifo/chains/vobu_admap.h).
struct VobuAddressMapState {
  std::uint64_t offset = 0;           // of the map in the file shown, set by the header step
  TableBytes kept;                    // the map as the header step read it (title set menus)
  bool assembled = false;             // the list file has the map (with entries or without)
  std::vector<std::uint8_t> entries;  // assembled start sectors, big-endian, until written
};

// A program chain of a chain table as assembled: its search pointer's category
// and its record (ifo/chains/pgc.h).
struct AssembledChain {
  std::uint32_t category = 0;
  std::vector<std::uint8_t> record;
  // Another search pointer of the list names this chain's record too: the index of the
  // chain that holds it, whose record is written once for both; -1 for a record of its own.
  int same_as = -1;
};
struct AssembledLanguageUnit {
  std::array<std::uint8_t, 2> code{};
  std::uint8_t existence = 0;
  std::vector<AssembledChain> chains;
  // Another search pointer names this unit too: the index of the unit that holds it,
  // written once for both; -1 for a unit of its own.
  int same_as = -1;
};

// VMGM_PGCI_UT, VTSM_PGCI_UT and their language units (ifo/chains/pgci_ut.h).
struct PgciUnitTableState {
  // The table of the file shown, read whole by the header step; empty when absent.
  TableBytes table;
  // Assembled from the list file; no unit means no table.
  std::vector<AssembledLanguageUnit> units;
};
// VTS_PGCIT (ifo/chains/vts_pgcit.h).
struct TitlePgciState {
  TableBytes table;        // as for the unit tables
  bool assembled = false;  // written even without a chain, once assembled
  std::vector<AssembledChain> chains;
};

// How the assemble commands settle what they would otherwise ask: the window
// asks the user, the command line goes by its options (refuse, or --force).
enum class AssemblyDoubt : std::uint8_t { ask, refuse, force };
struct AssemblyOptions {
  // An assembly that reported problems, an object of another title set.
  AssemblyDoubt doubt = AssemblyDoubt::ask;
  // The folder whose video object files are measured; empty: the object file's.
  std::string vob_dir;
  // Whether the user can name that folder (the command line can, the window
  // measures the object file's): advice on VOBs not found goes by it.
  bool vob_dir_can_be_named = false;
  // A written object file's backup (.BUP beside it) gets the same bytes.
  bool write_backup = true;
};

struct IfoState {
  // The management tables: VMGI_MAT with the first-play chain behind it, and one VTSI_MAT sector.
  std::array<std::uint8_t, 2292> vmgi_mat{};
  std::array<std::uint8_t, 2048> vtsi_mat{};
  std::string list_file_path;
  std::string object_file_path;
  AssemblyOptions assembly;
  // The list file of the command in hand, in memory (ifo/list_file.h).
  ProfileFile list_file;
  // A disassembly writes comments in words beside the coded values (ifo/annotate.h).
  bool annotate_list_file = false;
  // The program chain under assembly (ifo/chains/pgc.h).
  PgcAssembly pgc_assembly;
  // Set when a view said where the file or a table in it is cut; the command
  // line then exits 1. Cleared by each contents page.
  bool table_cut = false;
  // How many bytes of the management table buffer the file shown filled.
  std::size_t mat_read = 0;

  TitleSearchState tt_srpt;
  PartOfTitleState vts_ptt_srpt;
  TitleSetAttributeState vts_atrt;
  TitlePgciState vts_pgcit;
  TimeMapState vts_tmapt;
  std::array<PgciUnitTableState, 2> pgci_ut;  // vmgm, vtsm
  std::array<CellAddressState, kDomains> c_adt;
  std::array<VobuAddressMapState, kDomains> vobu_admap;
};

}  // namespace quillon
