#pragma once
// Fields described once. Where a table's fields map one to one onto list-file
// keys, each field is one constexpr FieldRow; the disassembler and the
// assembly reader walk the same rows, and the Details view reads its numbers
// through them, so an offset and a key are written down once.
//
//   constexpr FieldRow kRows[] = {
//       {.offset = 12, .width = 4, .key = "vts_ea", .form = FieldForm::decimal,
//        .assembled = false},  // computed by the whole-file assembly: written, not read
//       {.offset = 34, .width = 4, .key = "vts_cat", .form = FieldForm::hex_number},
//       {.offset = 515, .width = 1, .key = "vts_ast_ns", .form = FieldForm::decimal},
//       // Entries of 8 bytes from 516, as many as the count byte at 515 says, at most 8.
//       {.offset = 516, .width = 8, .key = "vts_ast_atrt%02d", .form = FieldForm::hex_bytes,
//        .repeat = {.max = 8, .count_at = 515, .count_width = 1}},
//   };
//   const FieldSection sec{.name = "vtsi_mat", .missing_caption = "Statement missing in vtsi_mat"};
//   disassemble_fields(c, sec, kRows, buffer);   // vts_ea, vts_cat, vts_ast_ns, vts_ast_atrt01...
//   assemble_fields(c, sec, kRows, buffer);      // reads them back, the count before its list
//   c.listing.add_linef("VTS Category: %08x", field_number(buffer, kRows[1]));
//
// Key patterns: a "%d" or "%0Nd" in the key takes a number. A repeated row's
// last number is its entry number, from 1; any number before it (and the only
// number of a plain row) is the record number the section gives, for tables
// of records such as "vts_atrt_srp%03d_vts_ast_atr%02d" or "tt_pb_ty%02d".
// The section's key prefix goes before every key ("vts_pgc_" + "cnt").
//
// The buffer is always in file order (big-endian). Entry i of a repeated row
// lies at offset + (i - 1) * width. A field that does not fit the buffer reads
// as 0 and stores nothing; the disassembler stops at it and says where.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ifo/ifo_context.h"
#include "platform/bytes.h"

namespace quillon {

class ShortText;

enum class FieldForm : std::uint8_t {
  decimal,       // "%d" of the number (width 1, 2, 3 or 4; 4 bytes print as signed 32-bit);
                 // read as atol, the low bits kept
  hex_number,    // "%0<2w>x" of the number ("%08x" for 4 bytes); read with parse_hex_number
  hex_number_x,  // the same with a leading "x" ("x%08x")
  hex_bytes,     // "%02x" per byte ("%02x%02x"); read pair by pair after one optional "x"
  hex_bytes_x,   // the same with a leading "x" ("x%02x%02x")
  hex_groups,    // "%04x" per 16-bit group; read quad by quad after one optional "x"
  hex_groups_x,  // the same with a leading "x" ("x%04x%04x%04x%04x")
  version,       // "%d.%d" of the high and low 4 bits; read with read_version
  text,          // the bytes but for the zero padding at the end, at most width, as
                 // text_value writes them; read_text_value's bytes into the zeroed field
  code,          // two bytes as code_value writes them (a country); read with read_code
};

// How many entries a row has: one (max 0), always max, or as many as a count
// field of the buffer says, never more than max.
struct FieldRepeat {
  std::uint16_t max = 0;
  std::uint32_t count_at = 0;    // offset of the count field
  std::uint8_t count_width = 0;  // its width, 1 or 2; 0: always max entries
};

struct FieldRow {
  std::uint32_t offset;      // of the field, or of a repeated row's first entry
  std::uint16_t width;       // of the field, or of one entry
  const char* key;           // key pattern (see above)
  FieldForm form;            // as written by the disassembler
  FieldForm read_as = form;  // as read by the assembly (a few are read in another notation)
  FieldRepeat repeat = {};
  // False for the fields the whole-file assembly fills itself (sizes, start sectors).
  bool assembled = true;
  // A byte string of this many bytes reads too (0: only the field's width), for
  // a key whose value once carried less than the whole field.
  std::uint16_t short_width = 0;
};

// A list-file section as the walkers use it.
struct FieldSection {
  std::string_view name;
  std::string_view missing_caption;  // of the message box naming a missing key
  std::string_view key_prefix = {};  // before every key
  int record = 0;                    // the number a key pattern's record number takes
};

// Entries of a row in the buffer (1 for a plain row).
std::size_t field_entries(const FieldRow& row, Bytes buffer);
// The offset of entry (from 1) of a row.
std::size_t field_offset(const FieldRow& row, std::size_t entry = 1);
// True when the whole field lies inside the buffer.
bool field_fits(const FieldRow& row, std::size_t buffer_size, std::size_t entry = 1);
// The field as a big-endian number (width 1 to 4); 0 when it does not fit.
std::uint32_t field_number(Bytes buffer, const FieldRow& row, std::size_t entry = 1);
// The field's bytes; empty when it does not fit.
Bytes field_bytes(Bytes buffer, const FieldRow& row, std::size_t entry = 1);
// The key of an entry (0 for a plain row) with the section's prefix and record number.
std::string field_key(const FieldSection& section, const FieldRow& row, std::size_t entry);
// The same appended to key, which a loop over many fields builds in place.
void add_field_key(ShortText& key, const FieldSection& section, const FieldRow& row,
                   std::size_t entry);
// The value text the disassembler writes for the field.
std::string field_value_text(Bytes buffer, const FieldRow& row, std::size_t entry = 1);

// A field's value as a table's reader decoded it: a number (of a field of at
// most 4 bytes, big-endian in the file) or the field's bytes; a text field's
// bytes may stop at its zero padding.
struct FieldValue {
  std::uint32_t number = 0;
  Bytes bytes;
  bool is_bytes = false;

  static FieldValue of(std::uint32_t n) { return {.number = n, .bytes = {}, .is_bytes = false}; }
  static FieldValue of(Bytes b) { return {.number = 0, .bytes = b, .is_bytes = true}; }
  // Entry n (from 1) of a list of byte arrays; no value beyond the list.
  template <class List>
  static FieldValue entry(const List& list, std::size_t n) {
    if (n < 1 || n > list.size()) return of(Bytes{});
    return of(Bytes(list[n - 1]));
  }
  static FieldValue text(std::string_view s) {
    return of(Bytes(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
  }
};
// The value text the disassembler writes for a field of the row holding the value.
std::string field_value_text(const FieldRow& row, const FieldValue& value);

// A table as the walkers below read it: the struct its reader filled (each
// table's own source says which member a row's offset names) or its bytes.
class FieldSource {
 public:
  virtual ~FieldSource() = default;
  // How many bytes of the table the file held: a field beyond them is cut.
  virtual std::size_t held() const = 0;
  // The entries of a row, as its count says, at most its max; 1 for a plain row.
  virtual std::size_t entries(const FieldRow& row) const;
  // An entry's value (entry from 1; 1 for a plain row), asked only inside what was held.
  virtual FieldValue value(const FieldRow& row, std::size_t entry) const = 0;
};

// The fields of a buffer, read where each row says.
class BufferFields final : public FieldSource {
 public:
  explicit BufferFields(Bytes buffer) : buffer_(buffer) {}
  std::size_t held() const override { return buffer_.size(); }
  std::size_t entries(const FieldRow& row) const override;
  FieldValue value(const FieldRow& row, std::size_t entry) const override;

 private:
  Bytes buffer_;
};
// False for a value that is not of the form, a typo the lenient readers would
// turn into another number: a decimal without digits, a letter beyond "f"
// among hex digits, a version that does not begin with a digit. What ends a
// number (a ";", a blank) is no fault, as the readers treat it.
bool value_is_well_formed(FieldForm form, std::string_view text);
// What is wrong with a value for a field of the form and width (0: of any
// width), whose number may be at most max (-1: what the width holds; a
// 4-byte decimal then also takes what "%d" printed below 0); empty when the
// value reads as what it says. After the notation only blanks and a comment
// from ";" on may follow. The readers' leniency stays for the values they
// take whole ("x1A", "1a", "1A;"): what is reported is a value that is not
// wholly of its notation ("3x27"), a byte string of another length than its
// field ("04c1657" for 8 bytes), or a number the field can not hold.
std::string value_fault(FieldForm form, std::size_t width, std::string_view text,
                        std::int64_t max = -1);
// value_fault, and when there is one the message "In [section] the value V of
// KEY <fault>" (caption "Syntax error!"); true when the value is sound.
bool check_value(IfoContext& c, std::string_view section, std::string_view key,
                 std::string_view value, FieldForm form, std::size_t width, std::int64_t max = -1);
// A decimal value that check_value found sound, read; nullopt after its message.
std::optional<std::int64_t> read_checked_decimal(IfoContext& c, std::string_view section,
                                                 std::string_view key, std::string_view value,
                                                 std::size_t width, std::int64_t max = -1);

// Stores a value text into the field the way the assembly reader reads it.
void store_field(std::span<std::uint8_t> buffer, const FieldRow& row, std::string_view value,
                 std::size_t entry = 1);

// Where a buffer ends before a field: its row, entry (0 for a plain row) and offset.
struct FieldCut {
  const FieldRow* row;
  std::size_t entry;
  std::size_t offset;
};

// The first field beyond the buffer, in row order, each repeated row entry after entry.
std::optional<FieldCut> field_cut(std::span<const FieldRow> rows, Bytes buffer);
std::optional<FieldCut> field_cut(std::span<const FieldRow> rows, const FieldSource& fields);
// Writes every row's keys into the section, in row order, each repeated row
// entry after entry. Stops at the first field beyond the buffer and returns it.
std::optional<FieldCut> disassemble_fields(IfoContext& c, const FieldSection& section,
                                           std::span<const FieldRow> rows, Bytes buffer);
std::optional<FieldCut> disassemble_fields(IfoContext& c, const FieldSection& section,
                                           std::span<const FieldRow> rows,
                                           const FieldSource& fields);
// Reads every assembled row, in row order, into the buffer; a count read
// before its list decides how many entries are looked up. A missing key is
// reported with the section's caption, a value that is not of its form with
// the section, key and value ("Syntax error!"); either leaves its field as it
// was and the others go on. Returns the number of keys reported.
int assemble_fields(IfoContext& c, const FieldSection& section, std::span<const FieldRow> rows,
                    std::span<std::uint8_t> buffer);

// Bytes of a table that no row holds (reserved ones, and the entries of a
// repeated row beyond its count) are 0 on a disc this system writes, but a
// disc of another tool may set them. The disassembler writes each one that
// is not 0 as "reserved_byteNNN=hh" (NNN its offset, three digits or more),
// after the rows' keys; the assembly, after assemble_fields, stores them
// back. A key naming a byte a field holds (with the counts just read), or a
// byte beyond the buffer, or a value not of two hex digits, is reported.
struct ReservedByte {
  std::size_t offset;
  std::uint8_t value;
  bool operator==(const ReservedByte&) const = default;
};
// The bytes of the buffer that no row holds (with the buffer's counts) and
// are not 0, in file order: what a table's reader keeps of its reserved bytes.
std::vector<ReservedByte> reserved_bytes(std::span<const FieldRow> rows, Bytes buffer);
// The byte at off among them; 0 when it is not one of them.
std::uint8_t reserved_byte_at(std::span<const ReservedByte> bytes, std::size_t off);
void disassemble_reserved_bytes(IfoContext& c, const FieldSection& section,
                                std::span<const ReservedByte> bytes);
void assemble_reserved_bytes(IfoContext& c, const FieldSection& section,
                             std::span<const FieldRow> rows, std::span<std::uint8_t> buffer);

}  // namespace quillon
