#include "ifo/values.h"

#include <algorithm>
#include <cctype>

#include "platform/format.h"
#include "platform/numbers.h"

namespace quillon {

bool is_letter_or_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::uint8_t hex_digit_value(char c) {
  int code = static_cast<unsigned char>(c);
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(code & 15);
  if (c >= 'A' && c <= 'Z') code += 'a' - 'A';
  return static_cast<std::uint8_t>((code - 87) & 15);
}

std::uint32_t parse_hex_number(std::string_view text) {
  std::size_t start = !text.empty() && text[0] == 'x' ? 1 : 0;
  if (text.size() <= start) return 0;
  std::uint32_t result = 0;
  for (std::size_t i = start; i < text.size() && is_letter_or_digit(text[i]); ++i)
    result = (result << 4) + hex_digit_value(text[i]);
  return result;
}

namespace {
std::uint32_t parse_hex_positions(std::string_view text, std::size_t start, int count) {
  std::uint32_t result = 0;
  for (int k = 0; k < count; ++k) {
    result <<= 4;
    std::size_t i = start + static_cast<std::size_t>(k);
    if (i < text.size() && is_letter_or_digit(text[i])) result += hex_digit_value(text[i]);
  }
  return result;
}

std::size_t skip_x(std::string_view text) {
  return !text.empty() && text[0] == 'x' ? 1 : 0;
}
}  // namespace

std::uint8_t parse_hex_pair(std::string_view text, std::size_t start) {
  return static_cast<std::uint8_t>(parse_hex_positions(text, start, 2));
}

std::uint16_t parse_hex_quad(std::string_view text, std::size_t start) {
  return static_cast<std::uint16_t>(parse_hex_positions(text, start, 4));
}

void read_hex_bytes(std::string_view text, std::span<std::uint8_t> out) {
  std::size_t start = skip_x(text);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = parse_hex_pair(text, start + 2 * i);
}

void read_hex_groups(std::string_view text, std::span<std::uint8_t> out) {
  std::size_t start = skip_x(text);
  for (std::size_t g = 0; 2 * g + 1 < out.size(); ++g) {
    std::uint16_t v = parse_hex_quad(text, start + 4 * g);
    out[2 * g] = static_cast<std::uint8_t>(v >> 8);
    out[2 * g + 1] = static_cast<std::uint8_t>(v);
  }
}

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";
}  // namespace

// "%02x" per byte, two digits from a table: a list file has many such values.
std::string hex_bytes_text(Bytes bytes, bool leading_x) {
  std::string out(bytes.size() * 2 + (leading_x ? 1 : 0), 'x');
  char* at = out.data() + (leading_x ? 1 : 0);
  for (std::uint8_t b : bytes) {
    *at++ = kHexDigits[b >> 4];
    *at++ = kHexDigits[b & 15];
  }
  return out;
}

// "%04x" per 16-bit group is the same digits as "%02x" per byte of the group.
std::string hex_groups_text(Bytes bytes, bool leading_x) {
  return hex_bytes_text(bytes.first(bytes.size() & ~std::size_t{1}), leading_x);
}

std::int64_t read_decimal(std::string_view text) {
  return parse_decimal(text);
}

std::string version_text(std::uint8_t version) {
  return format("%d.%d", version >> 4, version & 15);
}

std::uint8_t read_version(std::string_view text) {
  std::int64_t major = read_decimal(text.substr(0, 1));
  std::int64_t minor = text.size() > 2 ? read_decimal(text.substr(2)) : 0;
  return static_cast<std::uint8_t>(major * 16 + (minor & 15));
}

std::string field_string_text(Bytes field) {
  auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return std::string(field.begin(), end);
}

void read_field_string(std::string_view text, std::span<std::uint8_t> field) {
  std::fill(field.begin(), field.end(), std::uint8_t{0});
  std::size_t n = std::min(text.size(), field.size());
  std::copy_n(text.begin(), n, field.begin());
}

std::string padded_field_text(Bytes field) {
  std::size_t n = field.size();
  while (n > 0 && field[n - 1] == 0) --n;
  return std::string(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string_view text_to_zero(std::string_view text) {
  return text.substr(0, text.find('\0'));
}

namespace {
bool plain_byte(unsigned char b) {
  return b >= 0x20 && b < 0x7f && b != '\\';
}
void add_escape(std::string& out, unsigned char b) {
  out += "\\x";
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 15];
}
}  // namespace

std::string shown_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (plain_byte(b))
      out += ch;
    else
      add_escape(out, b);
  }
  return out;
}

std::string text_value(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    const bool edge_blank = b == ' ' && (i == 0 || i + 1 == text.size());
    // A value beginning with "$" reads as a missing key.
    if (plain_byte(b) && !edge_blank && !(b == '$' && i == 0))
      out += text[i];
    else
      add_escape(out, b);
  }
  return out;
}

std::string read_text_value(std::string_view value) {
  auto hex = [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)) != 0; };
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 3 < value.size() && value[i + 1] == 'x' && hex(value[i + 2]) &&
        hex(value[i + 3])) {
      out += static_cast<char>(parse_hex_pair(value, i + 2));
      i += 3;
    } else {
      out += value[i];
    }
  }
  return out;
}

std::string code_value(Bytes code) {
  auto graphic = [](std::uint8_t b) { return b > 0x20 && b < 0x7f; };
  const std::uint8_t first = code.size() > 0 ? code[0] : 0;
  const std::uint8_t second = code.size() > 1 ? code[1] : 0;
  // "$" first would read as a missing key.
  const bool as_text = (first == 0 && second == 0) ||
                       (graphic(first) && first != '$' && (second == 0 || graphic(second)));
  if (as_text) return field_string_text(code.first(std::min<std::size_t>(code.size(), 2)));
  return format("x%02x%02x", first, second);
}

void read_code(std::string_view value, std::span<std::uint8_t, 2> code) {
  std::string_view body = value.substr(0, value.find(';'));
  while (!body.empty() && (body.back() == ' ' || body.back() == '\t')) body.remove_suffix(1);
  if (body.size() == 5 && body[0] == 'x' && std::all_of(body.begin() + 1, body.end(), [](char ch) {
        return std::isxdigit(static_cast<unsigned char>(ch));
      })) {
    code[0] = static_cast<std::uint8_t>(parse_hex_pair(body, 1));
    code[1] = static_cast<std::uint8_t>(parse_hex_pair(body, 3));
    return;
  }
  for (std::size_t k = 0; k < 2; ++k)
    code[k] = k < value.size() ? static_cast<std::uint8_t>(value[k]) : 0;
}

}  // namespace quillon
