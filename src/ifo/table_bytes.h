#pragma once
// The one reader of the tables of the IFO file shown: each is read whole from
// its start up to its end address, as far as the file holds it (TableBytes,
// session/ifo_state.h). The views and disassemblers walk these bytes only: a
// count or offset that points past them shows what lies inside and then says
// where the table is cut (by its end address or by the file), never bytes from
// beyond; a view that says so makes the command line exit 1.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifo/field_rows.h"
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"

namespace quillon {

// The management table buffer of a side and a start sector kept in it.
Bytes management_buffer(const IfoContext& c, IfoSide side);
std::uint32_t table_start_sector(const IfoContext& c, const IfoTable& t);
// The contents-page line of a table that needs nothing read for it: its title
// when the management table gives it a start sector, its absent line when not.
void view_table_line(IfoContext& c, const IfoTable& t);

// Reads the table at the start sector whose header is header_size bytes and
// keeps its end address (32 bits) at ea_offset.
TableBytes read_table(const IfoContext& c, std::uint32_t start_sector, std::size_t header_size,
                      std::size_t ea_offset);
// The same for a table at a byte offset in the file.
TableBytes read_table_at(const IfoContext& c, std::uint64_t offset, std::size_t header_size,
                         std::size_t ea_offset);
// Both over any file, for the readers of a whole disc.
TableBytes read_table(const ByteSource& input, std::uint32_t start_sector, std::size_t header_size,
                      std::size_t ea_offset);
TableBytes read_table_at(const ByteSource& input, std::uint64_t offset, std::size_t header_size,
                         std::size_t ea_offset);

// Where the table is cut before what (n bytes at offset): at its end address,
// or where the file ends.
std::string table_cut_text(const TableBytes& t, std::string_view what, std::size_t offset);

// The same after the table's name: "NAME: The table ends after ...".
std::string table_cut_text(std::string_view name, const TableBytes& t, std::string_view what,
                           std::size_t offset);

// The view's line for a cut table, indented; the command line then exits 1.
void view_table_cut(IfoContext& c, const TableBytes& t, std::string_view what, std::size_t offset);
// A view's line saying where the table is cut, as given; the command line then exits 1.
void view_cut_line(IfoContext& c, const std::string& text);
// The disassemblers' message box for a cut table, as given ("IFO disassembler error!").
void report_cut_table(IfoContext& c, const std::string& text);
// The disassembler's message box for a cut table ("IFO disassembler error!").
void report_table_cut(IfoContext& c, std::string_view section, const TableBytes& t,
                      std::string_view what, std::size_t offset);
// The same for a field the field walker stopped at; base is where the
// walked bytes lie in the table.
void report_field_cut(IfoContext& c, const FieldSection& section, const TableBytes& t,
                      const FieldCut& cut, std::size_t base);

// A 32-bit number as the views and list file print "%d": the file's 32-bit
// value read as signed.
inline int signed32(std::uint32_t v) {
  return static_cast<std::int32_t>(v);
}

}  // namespace quillon

namespace quillon {

// True when the list file has the section at all. A table the disassembler
// found absent writes no section, so a reader without one has nothing to
// report: the table is absent as it was.
bool has_section(const IfoContext& c, std::string_view section);

// A count a reader takes from the list file: nullopt when the key is missing
// (reported with the caption) or its value is not a number (reported as
// such). A count above max, all that the table's own field holds, is cut to
// max and said so; a negative one reads as 0.
std::optional<std::uint32_t> read_table_count(IfoContext& c, std::string_view section,
                                              std::string_view key, std::string_view caption,
                                              std::uint32_t max);

}  // namespace quillon

namespace quillon {

// The lines of a management table's view over the bytes the file held: a
// field beyond them ends the view with one line saying where the file ends.
class MatView {
 public:
  MatView(IfoContext& c, const char* table) : c_(c), table_(table) {}
  // False, after the line, when n bytes at off lie beyond what was read.
  bool in(std::size_t off, std::size_t n);

 private:
  IfoContext& c_;
  const char* table_;
};

// The management table's disassembly of the table its reader read: a field
// beyond what the file held stops it with a message saying where the file ends.
void disassemble_mat_fields(IfoContext& c, const FieldSection& section,
                            std::span<const FieldRow> rows, const FieldSource& fields);
// The same message alone, no key written.
void report_mat_fields(IfoContext& c, const FieldSection& section, std::span<const FieldRow> rows,
                       const FieldSource& fields);

// The contents page's line when the file ends inside the management table
// (before needed bytes): "** ..." so that no command takes it for a table.
void note_cut_mat(IfoContext& c, const char* table, std::size_t needed);

}  // namespace quillon
