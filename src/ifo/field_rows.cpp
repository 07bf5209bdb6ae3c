#include "ifo/field_rows.h"

#include <algorithm>

#include "ifo/list_file.h"
#include "ifo/values.h"
#include "platform/format.h"

namespace quillon {

bool field_fits(std::size_t buffer_size, const FieldRow& row) {
  return row.offset <= buffer_size && row.width <= buffer_size - row.offset;
}

std::uint32_t field_number(Bytes buffer, const FieldRow& row) {
  if (!field_fits(buffer.size(), row)) return 0;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < row.width && i < 4; ++i) v = (v << 8) | buffer[row.offset + i];
  return v;
}

std::string field_value_text(Bytes buffer, const FieldRow& row) {
  if (!field_fits(buffer.size(), row)) return {};
  Bytes field = buffer.subspan(row.offset, row.width);
  switch (row.form) {
    case FieldForm::decimal: {
      std::uint32_t v = field_number(buffer, row);
      if (row.width >= 4) return format("%d", static_cast<std::int32_t>(v));
      return format("%u", static_cast<unsigned>(v));
    }
    case FieldForm::hex_number:
    case FieldForm::hex_number_x:
      return format("%s%0*x", row.form == FieldForm::hex_number_x ? "x" : "",
                    static_cast<int>(2 * std::min<std::uint16_t>(row.width, 4)),
                    static_cast<unsigned>(field_number(buffer, row)));
    case FieldForm::hex_bytes:
    case FieldForm::hex_bytes_x:
      return hex_bytes_text(field, row.form == FieldForm::hex_bytes_x);
    case FieldForm::hex_groups:
    case FieldForm::hex_groups_x:
      return hex_groups_text(field, row.form == FieldForm::hex_groups_x);
    case FieldForm::version:
      return version_text(field.empty() ? 0 : field[0]);
    case FieldForm::text:
      return field_string_text(field);
  }
  return {};
}

namespace {
void store_number(std::span<std::uint8_t> field, std::uint32_t v) {
  for (std::size_t i = field.size(); i-- > 0;) {
    field[i] = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
}
}  // namespace

void store_field(std::span<std::uint8_t> buffer, const FieldRow& row, std::string_view value) {
  if (!field_fits(buffer.size(), row)) return;
  std::span<std::uint8_t> field = buffer.subspan(row.offset, row.width);
  switch (row.form) {
    case FieldForm::decimal:
      store_number(field, read_decimal_u32(value));
      return;
    case FieldForm::hex_number:
    case FieldForm::hex_number_x:
      store_number(field, parse_hex_number(value));
      return;
    case FieldForm::hex_bytes:
    case FieldForm::hex_bytes_x:
      read_hex_bytes(value, field);
      return;
    case FieldForm::hex_groups:
    case FieldForm::hex_groups_x:
      read_hex_groups(value, field);
      return;
    case FieldForm::version:
      if (!field.empty()) field[0] = read_version(value);
      return;
    case FieldForm::text:
      read_field_string(value, field);
      return;
  }
}

void disassemble_fields(Session& s, std::string_view section, Bytes buffer,
                        std::span<const FieldRow> rows, std::string_view key_prefix) {
  std::string key;
  for (const FieldRow& row : rows) {
    key.assign(key_prefix);
    key += row.key;
    put_value(s, section, key, field_value_text(buffer, row));
  }
}

int assemble_fields(Session& s, std::string_view section, std::span<std::uint8_t> buffer,
                    std::span<const FieldRow> rows, std::string_view caption,
                    std::string_view key_prefix) {
  int missing = 0;
  std::string key;
  for (const FieldRow& row : rows) {
    key.assign(key_prefix);
    key += row.key;
    auto value = lookup_or_report(s, section, key, caption);
    if (!value) {
      ++missing;
      continue;
    }
    store_field(buffer, row, *value);
  }
  return missing;
}

}  // namespace quillon
