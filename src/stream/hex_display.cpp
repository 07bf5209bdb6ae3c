#include "stream/hex_display.h"

#include <array>

#include "session/file_context.h"

namespace quillon {

void hex_dump_lines(Listing& out, std::uint64_t record, std::uint64_t address, Bytes data) {
  out.add_linef("Hex display of record %llu at file address %llu",
                static_cast<unsigned long long>(record), static_cast<unsigned long long>(address));
  out.add_line(" ");
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // A record cut by the end of the file ends its dump at the last byte there is, as a
  // dump of a short file does: bytes past the end were never read and are not shown.
  std::size_t have = data.size() < kRecordSize ? data.size() : kRecordSize;
  for (std::size_t k = 0; 16 * k < have; ++k) {
    char line[64];
    int off = static_cast<int>(16 * k);
    line[0] = static_cast<char>('0' + off / 1000);
    line[1] = static_cast<char>('0' + off / 100 % 10);
    line[2] = static_cast<char>('0' + off / 10 % 10);
    line[3] = static_cast<char>('0' + off % 10);
    line[4] = ' ';
    line[5] = '-';
    line[6] = '>';
    line[7] = ' ';
    char* p = line + 8;
    for (std::size_t i = 16 * k; i < have && i < 16 * k + 16; ++i) {
      *p++ = kDigits[data[i] >> 4];
      *p++ = kDigits[data[i] & 15];
      *p++ = ' ';
    }
    out.add_line(std::string(line, static_cast<std::size_t>(p - line)));
  }
  if (have < kRecordSize) out.add_linef("**** The file ends at byte %zu of this record", have);
}

void hex_display(Session& s, bool append) {
  FileContext& f = s.app.file;
  std::array<std::uint8_t, kRecordSize> buf{};
  std::uint64_t a = record_address(f, f.current_record);
  std::size_t have = read_record(f, f.current_record, buf);
  if (!append) s.app.listing.clear();
  hex_dump_lines(s.app.listing, f.current_record, a, Bytes(buf.data(), have));
}

}  // namespace quillon
