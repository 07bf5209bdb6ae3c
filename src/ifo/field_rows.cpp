#include "ifo/field_rows.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "ifo/list_file.h"
#include "ifo/values.h"
#include "platform/format.h"

namespace quillon {

namespace {

bool is_hex_digit(char ch) {
  return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
}
bool is_decimal_digit(char ch) {
  return std::isdigit(static_cast<unsigned char>(ch)) != 0;
}

void store_number(std::span<std::uint8_t> field, std::uint32_t v) {
  for (std::size_t i = field.size(); i-- > 0;) {
    field[i] = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
}

// The number of "%d" / "%0Nd" places in a key pattern.
int key_places(std::string_view pattern) {
  int n = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    std::size_t j = i + 1;
    while (j < pattern.size() && is_decimal_digit(pattern[j])) ++j;
    if (j < pattern.size() && pattern[j] == 'd') ++n;
    i = j;
  }
  return n;
}

// The pattern with its places filled from numbers in order; "%%" is one "%".
void expand_key(std::string& out, std::string_view pattern, std::span<const std::size_t> numbers) {
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char ch = pattern[i];
    if (ch != '%') {
      out += ch;
      continue;
    }
    std::size_t j = i + 1;
    int digits = 0;
    while (j < pattern.size() && is_decimal_digit(pattern[j]))
      digits = digits * 10 + (pattern[j++] - '0');
    if (j < pattern.size() && pattern[j] == 'd') {
      std::size_t v = next < numbers.size() ? numbers[next++] : 0;
      char text[24];
      auto end = std::to_chars(text, text + sizeof text, v).ptr;
      const auto length = static_cast<int>(end - text);
      if (digits > length) out.append(static_cast<std::size_t>(digits - length), '0');
      out.append(text, end);
      i = j;
    } else if (j < pattern.size() && pattern[j] == '%' && j == i + 1) {
      out += '%';
      i = j;
    } else {
      out += ch;
    }
  }
}

}  // namespace

std::size_t field_entries(const FieldRow& row, Bytes buffer) {
  if (!row.repeat.max) return 1;
  if (!row.repeat.count_width) return row.repeat.max;
  std::size_t n = 0;
  for (std::size_t i = 0; i < row.repeat.count_width && i < 4; ++i) {
    std::size_t at = row.repeat.count_at + i;
    n = (n << 8) | (at < buffer.size() ? buffer[at] : 0);
  }
  return std::min<std::size_t>(n, row.repeat.max);
}

std::size_t field_offset(const FieldRow& row, std::size_t entry) {
  return row.offset + (entry > 1 ? (entry - 1) * row.width : 0);
}

bool field_fits(const FieldRow& row, std::size_t buffer_size, std::size_t entry) {
  std::size_t off = field_offset(row, entry);
  return off <= buffer_size && row.width <= buffer_size - off;
}

std::uint32_t field_number(Bytes buffer, const FieldRow& row, std::size_t entry) {
  if (!field_fits(row, buffer.size(), entry)) return 0;
  std::size_t off = field_offset(row, entry);
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < row.width && i < 4; ++i) v = (v << 8) | buffer[off + i];
  return v;
}

Bytes field_bytes(Bytes buffer, const FieldRow& row, std::size_t entry) {
  if (!field_fits(row, buffer.size(), entry)) return {};
  return buffer.subspan(field_offset(row, entry), row.width);
}

std::string field_key(const FieldSection& section, const FieldRow& row, std::size_t entry) {
  std::string key(section.key_prefix);
  if (!std::strchr(row.key, '%')) return key += row.key;
  const std::size_t record = section.record > 0 ? static_cast<std::size_t>(section.record) : 0;
  const std::size_t both[] = {record, entry};
  std::span<const std::size_t> numbers(both);
  // A repeated row's last number is its entry; a plain row's only number the record.
  if (row.repeat.max) {
    if (key_places(row.key) < 2) numbers = numbers.subspan(1);
  } else {
    numbers = numbers.first(1);
  }
  expand_key(key, row.key, numbers);
  return key;
}

std::string field_value_text(Bytes buffer, const FieldRow& row, std::size_t entry) {
  Bytes field = field_bytes(buffer, row, entry);
  if (field.size() != row.width) return {};
  switch (row.form) {
    case FieldForm::decimal: {
      std::uint32_t v = field_number(buffer, row, entry);
      if (row.width >= 4) return format("%d", static_cast<std::int32_t>(v));
      return format("%u", static_cast<unsigned>(v));
    }
    case FieldForm::hex_number:
    case FieldForm::hex_number_x:
      return format("%s%0*x", row.form == FieldForm::hex_number_x ? "x" : "",
                    static_cast<int>(2 * std::min<std::uint16_t>(row.width, 4)),
                    static_cast<unsigned>(field_number(buffer, row, entry)));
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

bool value_is_well_formed(FieldForm form, std::string_view text) {
  switch (form) {
    case FieldForm::decimal: {
      // As atol reads: blanks, a sign, then at least one digit; what follows ends the number.
      std::size_t i = 0;
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
      if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
      return i < text.size() && is_decimal_digit(text[i]);
    }
    case FieldForm::hex_number:
    case FieldForm::hex_number_x: {
      // The digits end at the first character that is neither letter nor digit;
      // a letter beyond "f" among them is a typo, not a digit.
      if (!text.empty() && text[0] == 'x') text.remove_prefix(1);
      for (char ch : text) {
        if (!is_letter_or_digit(ch)) break;
        if (!is_hex_digit(ch)) return false;
      }
      return true;
    }
    case FieldForm::hex_bytes:
    case FieldForm::hex_bytes_x:
    case FieldForm::hex_groups:
    case FieldForm::hex_groups_x:
      // Read position by position: a letter beyond "f" anywhere is a typo.
      if (!text.empty() && text[0] == 'x') text.remove_prefix(1);
      return std::none_of(text.begin(), text.end(),
                          [](char ch) { return is_letter_or_digit(ch) && !is_hex_digit(ch); });
    case FieldForm::version:
      return !text.empty() && is_decimal_digit(text[0]);
    case FieldForm::text:
      return true;
  }
  return true;
}

void store_field(std::span<std::uint8_t> buffer, const FieldRow& row, std::string_view value,
                 std::size_t entry) {
  if (!field_fits(row, buffer.size(), entry)) return;
  std::span<std::uint8_t> field = buffer.subspan(field_offset(row, entry), row.width);
  switch (row.read_as) {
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

std::optional<FieldCut> disassemble_fields(IfoContext& c, const FieldSection& section,
                                           std::span<const FieldRow> rows, Bytes buffer) {
  for (const FieldRow& row : rows) {
    const std::size_t n = field_entries(row, buffer);
    for (std::size_t i = 1; i <= n; ++i) {
      const std::size_t entry = row.repeat.max ? i : 0;
      if (!field_fits(row, buffer.size(), i)) return FieldCut{&row, entry, field_offset(row, i)};
      put_value(c, section.name, field_key(section, row, entry), field_value_text(buffer, row, i));
    }
  }
  return std::nullopt;
}

int assemble_fields(IfoContext& c, const FieldSection& section, std::span<const FieldRow> rows,
                    std::span<std::uint8_t> buffer) {
  int reported = 0;
  for (const FieldRow& row : rows) {
    if (!row.assembled) continue;
    const std::size_t n = field_entries(row, buffer);
    for (std::size_t i = 1; i <= n; ++i) {
      const std::string key = field_key(section, row, row.repeat.max ? i : 0);
      auto value = lookup_or_report(c, section.name, key, section.missing_caption);
      if (!value) {
        ++reported;
        continue;
      }
      if (!value_is_well_formed(row.read_as, *value)) {
        report_bad_value(c, section.name, key, *value);
        ++reported;
        continue;
      }
      store_field(buffer, row, *value, i);
    }
  }
  return reported;
}

}  // namespace quillon
