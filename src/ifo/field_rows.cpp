#include "ifo/field_rows.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "ifo/list_file.h"
#include "ifo/values.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/short_text.h"

namespace quillon {

namespace {

bool is_hex_digit(char ch) {
  return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
}
bool is_decimal_digit(char ch) {
  return std::isdigit(static_cast<unsigned char>(ch)) != 0;
}

void store_number(std::span<std::uint8_t> field, std::uint32_t v) {
  SpanWriter(field).put_number(0, field.size(), v);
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
// The text between places goes in whole: every key of a chain is expanded.
void expand_key(ShortText& out, std::string_view pattern, std::span<const std::size_t> numbers) {
  std::size_t next = 0;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const std::size_t place = std::min(pattern.find('%', i), pattern.size());
    out.add(pattern.substr(i, place - i));
    if (place == pattern.size()) return;
    std::size_t j = place + 1;
    int digits = 0;
    while (j < pattern.size() && is_decimal_digit(pattern[j]))
      digits = digits * 10 + (pattern[j++] - '0');
    if (j < pattern.size() && pattern[j] == 'd') {
      const std::size_t v = next < numbers.size() ? numbers[next++] : 0;
      out.decimal(static_cast<std::int64_t>(v), digits);
      i = j + 1;
    } else if (j < pattern.size() && pattern[j] == '%' && j == place + 1) {
      out.add('%');
      i = j + 1;
    } else {
      out.add('%');
      i = place + 1;
    }
  }
}

}  // namespace

std::size_t field_entries(const FieldRow& row, Bytes buffer) {
  if (!row.repeat.max) return 1;
  if (!row.repeat.count_width) return row.repeat.max;
  // Byte by byte: a count the buffer cuts keeps the bytes it holds.
  const ByteReader r(buffer);
  std::size_t n = 0;
  for (std::size_t i = 0; i < row.repeat.count_width && i < 4; ++i)
    n = (n << 8) | r.u8_at(row.repeat.count_at + i);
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
  return ByteReader(buffer).number_at(field_offset(row, entry), row.width);
}

Bytes field_bytes(Bytes buffer, const FieldRow& row, std::size_t entry) {
  if (!field_fits(row, buffer.size(), entry)) return {};
  return buffer.subspan(field_offset(row, entry), row.width);
}

std::string field_key(const FieldSection& section, const FieldRow& row, std::size_t entry) {
  ShortText key;
  add_field_key(key, section, row, entry);
  return key.str();
}

void add_field_key(ShortText& key, const FieldSection& section, const FieldRow& row,
                   std::size_t entry) {
  key.add(section.key_prefix);
  if (!std::strchr(row.key, '%')) {
    key.add(row.key);
    return;
  }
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
}

std::string field_value_text(Bytes buffer, const FieldRow& row, std::size_t entry) {
  Bytes field = field_bytes(buffer, row, entry);
  if (field.size() != row.width) return {};
  return field_value_text(row, FieldValue::of(field));
}

std::string field_value_text(const FieldRow& row, const FieldValue& value) {
  if (row.form == FieldForm::text)
    return text_value(
        padded_field_text(value.bytes.first(std::min<std::size_t>(value.bytes.size(), row.width))));
  if (row.form == FieldForm::code) return code_value(value.bytes);
  const bool numeric = row.form == FieldForm::decimal || row.form == FieldForm::hex_number ||
                       row.form == FieldForm::hex_number_x;
  std::uint32_t number = value.number;
  Bytes bytes = value.bytes;
  std::array<std::uint8_t, 4> number_bytes{};
  if (value.is_bytes) {
    // A field the buffer cuts has no value.
    if (bytes.size() != row.width) return {};
    number = ByteReader(bytes).number_at(0, row.width);
  } else if (!numeric) {
    // The number as the field's bytes, big-endian; no number fills a wider field.
    if (row.width > number_bytes.size()) return {};
    SpanWriter(number_bytes).put_number(0, row.width, number);
    bytes = Bytes(number_bytes).first(row.width);
  }
  switch (row.form) {
    case FieldForm::decimal:
      // "%d" for a field of 4 bytes, "%u" for a narrower one.
      if (row.width >= 4) return ShortText().decimal(static_cast<std::int32_t>(number)).str();
      return ShortText().decimal(number).str();
    case FieldForm::hex_number:
    case FieldForm::hex_number_x: {
      ShortText text(row.form == FieldForm::hex_number_x ? "x" : "");
      return text.hex(number, 2 * std::min<int>(row.width, 4)).str();
    }
    case FieldForm::hex_bytes:
    case FieldForm::hex_bytes_x:
      return hex_bytes_text(bytes, row.form == FieldForm::hex_bytes_x);
    case FieldForm::hex_groups:
    case FieldForm::hex_groups_x:
      return hex_groups_text(bytes, row.form == FieldForm::hex_groups_x);
    case FieldForm::version:
      return version_text(bytes.empty() ? 0 : bytes[0]);
    case FieldForm::text:
    case FieldForm::code:
      break;
  }
  return {};
}

std::size_t FieldSource::entries(const FieldRow& row) const {
  if (!row.repeat.max) return 1;
  if (!row.repeat.count_width) return row.repeat.max;
  const FieldRow count{.offset = row.repeat.count_at,
                       .width = row.repeat.count_width,
                       .key = nullptr,
                       .form = FieldForm::decimal};
  if (!field_fits(count, held())) return 0;
  return std::min<std::size_t>(value(count, 1).number, row.repeat.max);
}

std::size_t BufferFields::entries(const FieldRow& row) const {
  return field_entries(row, buffer_);
}

FieldValue BufferFields::value(const FieldRow& row, std::size_t entry) const {
  return FieldValue::of(field_bytes(buffer_, row, entry));
}

namespace {

// The value without what may follow its notation: a comment from ";" on, then blanks.
std::string_view value_body(std::string_view text) {
  if (auto semi = text.find(';'); semi != std::string_view::npos) text = text.substr(0, semi);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string holds_text(std::int64_t low, std::int64_t high) {
  return format("does not fit: the field holds %lld to %lld", static_cast<long long>(low),
                static_cast<long long>(high));
}

std::string decimal_fault(std::size_t width, std::string_view body, std::int64_t max) {
  std::size_t i = 0;
  bool negative = false;
  if (i < body.size() && (body[i] == '-' || body[i] == '+')) negative = body[i++] == '-';
  if (i == body.size()) return "is not a number";
  std::int64_t n = 0;
  bool huge = false;
  for (; i < body.size(); ++i) {
    if (!is_decimal_digit(body[i])) return "is not a number";
    if (n > (std::int64_t{1} << 40)) huge = true;
    if (!huge) n = n * 10 + (body[i] - '0');
  }
  if (negative) n = -n;
  const std::size_t w = std::min<std::size_t>(width ? width : 4, 4);
  const std::int64_t high = max >= 0 ? max : (std::int64_t{1} << (8 * w)) - 1;
  // "%d" prints a 4-byte field signed; that reads back as the same bits.
  const std::int64_t low = max < 0 && w == 4 ? -(std::int64_t{1} << 31) : 0;
  if (huge || n > high || n < low) return holds_text(low, high);
  return {};
}

std::string hex_fault(FieldForm form, std::size_t width, std::string_view body, std::int64_t max) {
  if (!body.empty() && body[0] == 'x') body.remove_prefix(1);
  if (body.empty()) return "has no hex digits";
  for (char ch : body)
    if (!is_hex_digit(ch)) return "is not a hex number";
  const std::size_t digits = body.size();
  if (form == FieldForm::hex_number || form == FieldForm::hex_number_x) {
    if (width == 0) return {};
    std::size_t first = body.find_first_not_of('0');
    std::size_t significant = first == std::string_view::npos ? 0 : digits - first;
    if (significant > 2 * std::min<std::size_t>(width, 4))
      return format("does not fit: the field takes at most %zu hex digits",
                    2 * std::min<std::size_t>(width, 4));
    if (max >= 0 && significant <= 15 &&
        static_cast<std::int64_t>(std::stoull(std::string(body), nullptr, 16)) > max)
      return format("does not fit: the field holds at most %llx", static_cast<long long>(max));
    return {};
  }
  // Byte strings and 16-bit groups are read digit pair by pair: every digit counts.
  if (width != 0 && digits != 2 * width)
    return format("has %zu hex digits; the field takes %zu", digits, 2 * width);
  return {};
}

}  // namespace

std::string value_fault(FieldForm form, std::size_t width, std::string_view text,
                        std::int64_t max) {
  if (form == FieldForm::text) {
    if (width != 0 && read_text_value(text).size() > width)
      return format("is longer than the %zu characters of its field", width);
    return {};
  }
  // Any value reads as a code: its first two characters when it is not "x" and four digits.
  if (form == FieldForm::code) return {};
  std::string_view body = value_body(text);
  switch (form) {
    case FieldForm::decimal:
      return decimal_fault(width, body, max);
    case FieldForm::hex_number:
    case FieldForm::hex_number_x:
    case FieldForm::hex_bytes:
    case FieldForm::hex_bytes_x:
    case FieldForm::hex_groups:
    case FieldForm::hex_groups_x:
      return hex_fault(form, width, body, max);
    case FieldForm::version:
      // One digit, a full stop, the minor number up to 15: the byte keeps no more.
      if (body.size() < 3 || !is_decimal_digit(body[0]) || body[1] != '.' ||
          !std::all_of(body.begin() + 2, body.end(), is_decimal_digit) ||
          std::stoi(std::string(body.substr(2, 3))) > 15)
        return "is not a version such as 1.1 (one digit, a full stop, 0 to 15)";
      return {};
    case FieldForm::text:
    case FieldForm::code:
      break;
  }
  return {};
}

bool value_is_well_formed(FieldForm form, std::string_view text) {
  return value_fault(form, 0, text).empty();
}

bool check_value(IfoContext& c, std::string_view section, std::string_view key,
                 std::string_view value, FieldForm form, std::size_t width, std::int64_t max) {
  const std::string fault = value_fault(form, width, value, max);
  if (fault.empty()) return true;
  report_value_fault(c, section, key, value, fault);
  return false;
}

std::optional<std::int64_t> read_checked_decimal(IfoContext& c, std::string_view section,
                                                 std::string_view key, std::string_view value,
                                                 std::size_t width, std::int64_t max) {
  if (!check_value(c, section, key, value, FieldForm::decimal, width, max)) return std::nullopt;
  return read_decimal(value);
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
      read_field_string(read_text_value(value), field);
      return;
    case FieldForm::code:
      if (field.size() == 2) read_code(value, std::span<std::uint8_t, 2>(field.data(), 2));
      return;
  }
}

namespace {
// Calls put(row, entry, i) for each field inside what was held, up to the first beyond it.
template <class Put>
std::optional<FieldCut> walk_fields(std::span<const FieldRow> rows, const FieldSource& fields,
                                    Put put) {
  const std::size_t held = fields.held();
  for (const FieldRow& row : rows) {
    const std::size_t n = fields.entries(row);
    for (std::size_t i = 1; i <= n; ++i) {
      const std::size_t entry = row.repeat.max ? i : 0;
      if (!field_fits(row, held, i)) return FieldCut{&row, entry, field_offset(row, i)};
      put(row, entry, i);
    }
  }
  return std::nullopt;
}
}  // namespace

std::optional<FieldCut> field_cut(std::span<const FieldRow> rows, const FieldSource& fields) {
  return walk_fields(rows, fields, [](const FieldRow&, std::size_t, std::size_t) {});
}

std::optional<FieldCut> field_cut(std::span<const FieldRow> rows, Bytes buffer) {
  return field_cut(rows, BufferFields(buffer));
}

std::optional<FieldCut> disassemble_fields(IfoContext& c, const FieldSection& section,
                                           std::span<const FieldRow> rows,
                                           const FieldSource& fields) {
  ShortText key;
  return walk_fields(rows, fields, [&](const FieldRow& row, std::size_t entry, std::size_t i) {
    key.cut(0);
    add_field_key(key, section, row, entry);
    put_value(c, section.name, key, field_value_text(row, fields.value(row, i)));
  });
}

std::optional<FieldCut> disassemble_fields(IfoContext& c, const FieldSection& section,
                                           std::span<const FieldRow> rows, Bytes buffer) {
  return disassemble_fields(c, section, rows, BufferFields(buffer));
}

namespace {
// A count field's limit: the most entries of the list it counts (8 audio
// streams, 32 sub-picture streams ...); -1 for any other field.
std::int64_t count_limit(std::span<const FieldRow> rows, const FieldRow& count) {
  for (const FieldRow& r : rows)
    if (r.repeat.count_width && r.repeat.count_at == count.offset &&
        r.repeat.count_width == count.width)
      return r.repeat.max;
  return -1;
}
}  // namespace

namespace {
constexpr std::string_view kReservedKey = "reserved_byte";

// The key of the field that holds the byte at off, with the counts of the
// buffer; empty when no field does.
std::string holder_of(const FieldSection& section, std::span<const FieldRow> rows, Bytes buffer,
                      std::size_t off) {
  for (const FieldRow& row : rows) {
    const std::size_t n = field_entries(row, buffer);
    if (n && off >= row.offset && off < field_offset(row, n) + row.width)
      return field_key(section, row, row.repeat.max ? (off - row.offset) / row.width + 1 : 0);
  }
  return {};
}
}  // namespace

namespace {
// The bytes some field holds, marked once: asking each byte's holder would
// walk every row for every byte of the table.
// 0xff for a held byte, so that eight bytes at a time are masked: most
// bytes of a table are held or zero, and every view reads the table again.
std::vector<std::uint8_t> held_bytes(std::span<const FieldRow> rows, Bytes buffer) {
  std::vector<std::uint8_t> held(buffer.size(), 0);
  for (const FieldRow& row : rows) {
    const std::size_t n = field_entries(row, buffer);
    if (!n) continue;
    const std::size_t end = std::min(buffer.size(), field_offset(row, n) + row.width);
    const std::size_t start = std::min<std::size_t>(row.offset, end);
    std::fill(held.begin() + static_cast<std::ptrdiff_t>(start),
              held.begin() + static_cast<std::ptrdiff_t>(end), std::uint8_t{0xff});
  }
  return held;
}
}  // namespace

std::vector<ReservedByte> reserved_bytes(std::span<const FieldRow> rows, Bytes buffer) {
  const std::vector<std::uint8_t> held = held_bytes(rows, buffer);
  std::vector<ReservedByte> out;
  for (std::size_t off = 0; off < buffer.size(); off += 8) {
    const std::size_t n = std::min<std::size_t>(8, buffer.size() - off);
    std::uint64_t bytes = 0, mask = 0;
    std::memcpy(&bytes, buffer.data() + off, n);
    std::memcpy(&mask, held.data() + off, n);
    if ((bytes & ~mask) == 0) continue;
    for (std::size_t i = off; i < off + n; ++i)
      if (buffer[i] && !held[i]) out.push_back({i, buffer[i]});
  }
  return out;
}

std::uint8_t reserved_byte_at(std::span<const ReservedByte> bytes, std::size_t off) {
  auto it = std::lower_bound(bytes.begin(), bytes.end(), off,
                             [](const ReservedByte& b, std::size_t o) { return b.offset < o; });
  return it != bytes.end() && it->offset == off ? it->value : 0;
}

void disassemble_reserved_bytes(IfoContext& c, const FieldSection& section,
                                std::span<const ReservedByte> bytes) {
  SectionWriter out(c, section.name);
  ShortText key(kReservedKey);
  for (const ReservedByte& b : bytes) {
    key.cut(kReservedKey.size());
    ShortText value;
    out.put(key.decimal(static_cast<std::int64_t>(b.offset), 3), value.hex(b.value, 2));
  }
}

void assemble_reserved_bytes(IfoContext& c, const FieldSection& section,
                             std::span<const FieldRow> rows, std::span<std::uint8_t> buffer) {
  const ProfileFile& list = c.ifo.list_file;
  const std::size_t n = list.section_number(section.name);
  std::vector<std::uint8_t> held;  // made at the first reserved byte: most tables have none
  // Keys in file order, repeats included: each one is read, as a lookup finds it.
  for (std::size_t i = 0; n < list.section_count() && i < list.entry_count(n); ++i) {
    // The list file is only read below, so the view stays valid.
    const std::string_view key = list.key_at(n, i);
    if (key.size() <= kReservedKey.size() || !istarts_with(key, kReservedKey)) continue;
    std::string_view digits = key.substr(kReservedKey.size());
    if (!std::all_of(digits.begin(), digits.end(), is_decimal_digit)) continue;
    auto value = lookup_view(c, section.name, key);
    if (!value || !check_value(c, section.name, key, *value, FieldForm::hex_bytes, 1)) continue;
    const std::size_t off =
        digits.size() > 9 ? buffer.size() : static_cast<std::size_t>(parse_decimal(digits));
    if (held.empty()) held = held_bytes(rows, buffer);
    const std::string holder =
        off < buffer.size() && held[off] ? holder_of(section, rows, buffer, off) : "";
    if (off >= buffer.size())
      report_value_fault(c, section.name, key, *value,
                         format("names a byte beyond the %zu of the table", buffer.size()));
    else if (!holder.empty())
      report_value_fault(c, section.name, key, *value,
                         format("names byte %zu, which %s holds", off, holder.c_str()));
    else
      store_field(buffer,
                  FieldRow{.offset = static_cast<std::uint32_t>(off),
                           .width = 1,
                           .key = nullptr,
                           .form = FieldForm::hex_bytes},
                  *value);
  }
}

int assemble_fields(IfoContext& c, const FieldSection& section, std::span<const FieldRow> rows,
                    std::span<std::uint8_t> buffer) {
  int reported = 0;
  ShortText key;
  for (const FieldRow& row : rows) {
    if (!row.assembled) continue;
    const std::size_t n = field_entries(row, buffer);
    for (std::size_t i = 1; i <= n; ++i) {
      key.cut(0);
      add_field_key(key, section, row, row.repeat.max ? i : 0);
      // Nothing below changes the list file, so the view stays valid.
      auto value = lookup_view_or_report(c, section.name, key, section.missing_caption);
      if (!value) {
        ++reported;
        continue;
      }
      const bool short_form =
          row.short_width && value_fault(row.read_as, row.short_width, *value).empty();
      if (!short_form && !check_value(c, section.name, key, *value, row.read_as, row.width,
                                      count_limit(rows, row))) {
        ++reported;
        continue;
      }
      store_field(buffer, row, *value, i);
    }
  }
  return reported;
}

}  // namespace quillon
