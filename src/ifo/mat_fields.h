#pragma once
// The management tables (VMGI_MAT, VTSI_MAT) map field by field onto keys of
// their list-file section. Each field is one FieldRow (ifo/field_rows.h); what
// the management tables add is which fields the assembly computes instead of
// reading, the few fields read back in another notation than they are
// written, and the attribute lists whose length a count byte gives.
#include <cstdint>
#include <span>
#include <string_view>

#include "ifo/field_rows.h"
#include "platform/bytes.h"
#include "session/session.h"

namespace quillon {

struct MatField {
  FieldRow row;  // for a repeated field the key before its two-digit index
  // False for the fields the whole-file assembly fills itself (sizes, start sectors).
  bool assembled = true;
  FieldForm read_form = row.form;
  // Repeated fields: entries at offset + i * width for i below the count byte
  // at count_offset (or repeat entries when count_offset is 0), never more than repeat.
  std::uint8_t repeat = 0;
  std::uint16_t count_offset = 0;
};

constexpr MatField computed_field(FieldRow row) {
  return {row, false, row.form, 0, 0};
}
constexpr MatField read_field_as(FieldRow row, FieldForm read) {
  return {row, true, read, 0, 0};
}
constexpr MatField repeated_field(FieldRow row, std::uint8_t repeat, std::uint16_t count_offset) {
  return {row, true, row.form, repeat, count_offset};
}

// Entries of a field in the buffer (1 for a plain field).
std::size_t field_entries(const MatField& f, Bytes buffer);

// Writes every field into the section of the list file, in row order.
void disassemble_mat_fields(Session& s, std::string_view section, std::span<const MatField> rows,
                            Bytes buffer);

// Reads every assembled field, in row order, into the zeroed buffer; a count
// read before its list decides how many entries are looked up. A missing key is
// reported with the caption and leaves its field 0.
void assemble_mat_fields(Session& s, std::string_view section, std::span<const MatField> rows,
                         std::span<std::uint8_t> buffer, std::string_view caption);

}  // namespace quillon
