#pragma once
// Fields described once. A table whose fields map one to one onto list-file
// keys lists them as constexpr FieldRow rows; the disassembler and the
// assembly reader both walk the same rows, and the Details view takes the
// numbers from field_number, so an offset is written down once.
//
//   constexpr FieldRow kVtsiMatRows[] = {
//       {0, 12, "vts_id", FieldForm::text},
//       {12, 4, "vts_ea", FieldForm::decimal},
//       {33, 1, "vern", FieldForm::version},
//       {34, 4, "vts_cat", FieldForm::hex_number},
//       {256, 2, "vtsm_v_atr", FieldForm::hex_bytes},
//   };
//   disassemble_fields(s, "vtsi_mat", buffer, kVtsiMatRows);
//   assemble_fields(s, "vtsi_mat", buffer, kVtsiMatRows, "Statement missing in vtsi_mat");
//
// The buffer is always in file order (big-endian): rows read numbers from it
// and store numbers into it big-endian. A row that does not fit the buffer
// reads as 0 / empty and stores nothing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/bytes.h"
#include "session/session.h"

namespace quillon {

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
  text,          // the bytes up to the first zero, at most width; read into the zeroed field
};

struct FieldRow {
  std::uint16_t offset;
  std::uint16_t width;
  const char* key;
  FieldForm form;
};

// True when the whole field lies inside the buffer.
bool field_fits(std::size_t buffer_size, const FieldRow& row);
// The field as a big-endian number (width 1 to 4); 0 when it does not fit.
std::uint32_t field_number(Bytes buffer, const FieldRow& row);
// The value text the disassembler writes for the field.
std::string field_value_text(Bytes buffer, const FieldRow& row);
// Stores a value text into the field the way the assembly reader reads it.
void store_field(std::span<std::uint8_t> buffer, const FieldRow& row, std::string_view value);

// Writes every row's key (key_prefix + key) and value into the section, in row order.
void disassemble_fields(Session& s, std::string_view section, Bytes buffer,
                        std::span<const FieldRow> rows, std::string_view key_prefix = {});
// Reads every row's key from the section into the buffer. A missing key is
// reported with the caption and its field is left as it was; the others go on.
// Returns the number of missing keys.
int assemble_fields(Session& s, std::string_view section, std::span<std::uint8_t> buffer,
                    std::span<const FieldRow> rows, std::string_view caption,
                    std::string_view key_prefix = {});

}  // namespace quillon
