#pragma once
// The menu PGCI unit tables, VMGM_PGCI_UT in VIDEO_TS.IFO and VTSM_PGCI_UT in
// a title set, with their language units: one implementation for both,
// told apart by the row's domain (vmgm or vtsm), whose names, texts and keys
// come from one row of differences. The unit table and its language units
// are two registry rows with a contents-page line, a Details view and a
// disassembler each; the unit table's row assembles, sizes and writes both.
// Each menu chain's record goes through ifo/chains/pgc.h with the key prefix
// "vmgm_pgc_" or "vtsm_pgc_".
#include <array>
#include <cstdint>
#include <vector>

#include "ifo/chains/chain_list.h"
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// A language unit's search pointer.
struct LanguageUnitPointer {
  std::array<std::uint8_t, 2> code{};  // ISO 639 letters as they stand
  std::uint8_t existence = 0;
  std::uint32_t start = 0;  // of the unit from the table's start; 0: not defined

  bool operator==(const LanguageUnitPointer&) const = default;
};

// How a search pointer's unit was read.
enum class UnitRead : std::uint8_t {
  undefined,  // start 0
  beyond,     // its header lies beyond the table
  shared,     // an earlier pointer names the same unit
  own,        // read: units[unit]
  over,       // its chains lie over chains read before: it and the units after it are not read
};
struct LanguageUnitRef {
  UnitRead read = UnitRead::undefined;
  std::size_t unit = 0;   // own: the unit among units
  std::size_t first = 0;  // shared: the pointer (from 1) that named it first

  bool operator==(const LanguageUnitRef&) const = default;
};

struct LanguageUnit {
  std::uint32_t start = 0;
  // Its chains; over here means the unit's chains stop where they lie over chains read before.
  ChainList chains;

  bool operator==(const LanguageUnit&) const = default;
};

// A menu PGCI unit table as read: the header, the search pointers inside the table and how
// each one's unit was read (up to the first that lies over what was read before), each unit once.
struct PgciUt {
  bool header_inside = false;
  std::uint16_t count = 0;
  std::uint32_t end_address = 0;
  std::vector<LanguageUnitPointer> pointers;  // those inside the table
  std::vector<LanguageUnitRef> refs;          // per pointer, up to where the reading stopped
  std::vector<LanguageUnit> units;

  bool operator==(const PgciUt&) const = default;
};
PgciUt read_pgci_ut(Bytes table);
// The table at the start sector of the file.
PgciUt read_pgci_ut(const ByteSource& file, std::uint32_t start_sector);

// Reads the unit table whole into its view state and adds its title or "** " line.
void view_pgci_ut_header(IfoContext& c, const IfoTable& t);
void view_pgci_ut(IfoContext& c, const IfoTable& t);
void disassemble_pgci_ut(IfoContext& c, const IfoTable& t);
// What the disassembly says about the table (where it is cut), writing no key.
void report_pgci_ut(IfoContext& c, const IfoTable& t);
void assemble_pgci_ut(IfoContext& c, const IfoTable& t);
// 0 and 0 without a language unit.
TableSize size_pgci_ut(IfoContext& c, const IfoTable& t);
// Appends the assembled table, padded to its sectors, and empties the store.
void write_pgci_ut(IfoContext& c, const IfoTable& t, ByteWriter& out);

// The language units, from the unit table its header step read: the line
// says whether any unit is defined (its start is not 0).
void view_pgci_lu_header(IfoContext& c, const IfoTable& t);
void view_pgci_lu(IfoContext& c, const IfoTable& t);
void disassemble_pgci_lu(IfoContext& c, const IfoTable& t);
void report_pgci_lu(IfoContext& c, const IfoTable& t);

}  // namespace quillon
