#pragma once
// Sectors, addresses and the value notations of the IFO list file: the hex
// readers every assembly reader shares, decimal reading as atol does, byte
// strings, 16-bit group strings, versions and fixed-length strings.
//
// The readers never fail: characters that are not letters or digits end a
// number or add nothing, letters beyond "f" give the low four bits of the same
// computation as "a"-"f" (so "g" is 0 and "z" is 3). Keep it that way: list
// files written by hand rely on it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/bytes.h"

namespace quillon {

// ---- Sectors and addresses --------------------------------------------------

inline constexpr std::uint32_t kSectorSize = 2048;

// Sectors a table of this many bytes occupies: ceil(bytes / 2048); 0 for an absent table.
constexpr std::uint32_t sectors_for(std::uint64_t bytes) {
  return static_cast<std::uint32_t>((bytes + kSectorSize - 1) / kSectorSize);
}
// The end address of a table or record of this size: its last byte's offset,
// size - 1. An empty table has no last byte; it gives 0 rather than wrapping.
constexpr std::uint32_t end_address(std::uint32_t size) {
  return size ? size - 1 : 0;
}

// What a table's size function reports: both 0 when the table is absent.
struct TableSize {
  std::uint32_t sectors = 0;
  std::uint32_t bytes = 0;
};
constexpr TableSize table_size(std::uint32_t bytes) {
  return {sectors_for(bytes), bytes};
}

// ---- Hex readers --------------------------------------------------------------

// The digit value of a letter or digit: digits their code AND 15, letters
// (lower-case code - 87) AND 15. Meant for letters and digits (is_letter_or_digit).
std::uint8_t hex_digit_value(char c);
// A 7-bit letter or digit; everything else ends or skips a hex digit.
bool is_letter_or_digit(char c);

// Skips one leading lower-case "x", then takes letters and digits up to the
// first other character; digits beyond the eighth push the first ones out.
std::uint32_t parse_hex_number(std::string_view text);
// Exactly two (four) positions from start, no "x" skipped; a position that is
// not a letter or digit, or lies past the end, adds a zero digit ("5" -> 0x50).
std::uint8_t parse_hex_pair(std::string_view text, std::size_t start = 0);
std::uint16_t parse_hex_quad(std::string_view text, std::size_t start = 0);

// A byte string ("x0a1b" or "0a1b"): one leading "x" skipped, then one pair per
// byte of out, in file order.
void read_hex_bytes(std::string_view text, std::span<std::uint8_t> out);
// A string of 16-bit groups ("x0001000200030004" or without the "x"): one
// leading "x" skipped, then one quad per two bytes of out, each stored big-endian.
void read_hex_groups(std::string_view text, std::span<std::uint8_t> out);

// The writing side: "%02x" per byte / "%04x" per big-endian 16-bit group, with
// a leading "x" when asked (the video manager writes one, a title set does not).
std::string hex_bytes_text(Bytes bytes, bool leading_x);
std::string hex_groups_text(Bytes bytes, bool leading_x);

// ---- Decimal ------------------------------------------------------------------

// As atol reads: blanks, optional sign, digits up to the first other
// character, 0 without digits. Stored in a field's width keeping the low bits.
std::int64_t read_decimal(std::string_view text);
inline std::uint8_t read_decimal_u8(std::string_view text) {
  return static_cast<std::uint8_t>(read_decimal(text));
}
inline std::uint16_t read_decimal_u16(std::string_view text) {
  return static_cast<std::uint16_t>(read_decimal(text));
}
inline std::uint32_t read_decimal_u32(std::string_view text) {
  return static_cast<std::uint32_t>(read_decimal(text));
}

// ---- Versions -----------------------------------------------------------------

// "%d.%d": the high and the low 4 bits of the version byte.
std::string version_text(std::uint8_t version);
// The first character alone as the major number, the text from the third
// character on as the minor: major * 16 + (minor AND 15). "12.0" reads as 1.0.
std::uint8_t read_version(std::string_view text);

// ---- Strings ------------------------------------------------------------------

// An identifier or provider string as it stands in its field: up to the first
// zero byte, at most the field's length.
std::string field_string_text(Bytes field);
// Zeroes the field, then copies at most its length of the text.
void read_field_string(std::string_view text, std::span<std::uint8_t> field);
// A text field's bytes without the zero padding at its end; a zero byte
// before another byte is part of the text.
std::string padded_field_text(Bytes field);
// A text as a C string reads it: up to its first zero byte. What the views and
// the overview show of a provider; the list file keeps every byte.
std::string_view text_to_zero(std::string_view text);
// A text of the IFO as a view prints it: printable ASCII as it is, any other
// byte (a control byte, a stray byte that is not UTF-8) and the backslash as
// "\xhh", so a hostile file puts nothing but plain text into a listing.
std::string shown_text(std::string_view text);
// The same text as the list file keeps it: as shown_text, and a blank at
// either end and a "$" first as "\x20" and "\x24" too, which the list file
// would trim or read as a missing key. A value of printable ASCII without a
// backslash is written as it is, as before escapes were written.
std::string text_value(std::string_view text);
// The bytes of a text value: each "\x" and two hex digits is the byte they
// give, every other character itself. The writer escapes every backslash, so
// only a value written by hand can hold a "\x41" meaning those characters.
std::string read_text_value(std::string_view value);

// ---- Two-character codes (languages, countries) -------------------------------

// The code as the list file keeps it and the views show it: its characters
// when they read back as the same bytes (two printable characters, or a first
// one and a zero byte, or nothing for two zero bytes), else "x" and four hex
// digits ("xffff", the code of a language left unspecified), which a list file
// saved by any editor keeps and read_code takes back.
std::string code_value(Bytes code);
// The two bytes of a code value: "x" and four hex digits (before a ";"
// comment) as written by code_value; otherwise the value's first two
// characters, a missing one giving 0.
void read_code(std::string_view value, std::span<std::uint8_t, 2> code);

}  // namespace quillon
