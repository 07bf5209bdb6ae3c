// What Open shows for a .SUP file: the unit header and its first display control sequence.
#include "stream/sup_listing.h"

#include <algorithm>
#include <array>

#include "platform/bytes.h"
#include "session/file_context.h"

namespace quillon {

namespace {

// Parameter bytes of each display control command; 0x07 carries a length of
// its own that is not decoded, so the walk stops after it.
std::size_t parameter_bytes(std::uint8_t code) {
  switch (code) {
    case 0x03:
    case 0x04:
      return 2;
    case 0x05:
      return 6;
    case 0x06:
      return 4;
    default:
      return 0;
  }
}

void show_command(Listing& out, std::uint8_t code, Bytes p) {
  switch (code) {
    case 0x00:
      out.add_line("Forcedly start display of this sub-picture");
      break;
    case 0x01:
      out.add_line("Set display start timing of pixel data.");
      break;
    case 0x02:
      out.add_line("Set display stop timing of pixel data.");
      break;
    case 0x03:
      out.add_linef("Set color code of pixel data to: %02x%02x", p[0], p[1]);
      break;
    case 0x04:
      out.add_linef("Set pixel mix ratio to: %02x%02x", p[0], p[1]);
      break;
    case 0x05:
      out.add_linef("Set display area to: %02x%02x%02x%02x%02x%02x", p[0], p[1], p[2], p[3], p[4],
                    p[5]);
      break;
    case 0x06:
      out.add_linef("Set display address to: %02x%02x%02x%02x", p[0], p[1], p[2], p[3]);
      break;
    case 0x07:
      out.add_line("Change color and contrast to: decoding break");
      break;
    default:
      break;  // unknown codes are passed over without a line
  }
}

}  // namespace

void list_sup_file(Session& s) {
  const ByteSource& file = s.app.file.handle;
  // The header, and the display control sequence wherever the header puts it:
  // at most two records of the file are read.
  std::array<std::uint8_t, kRecordSize> head{};
  long long got = file.read_at(0, head);
  Bytes h(head.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
  std::array<std::uint8_t, kRecordSize> seq{};
  Bytes q;
  if (h.size() >= 4) {
    got = file.read_at(ByteReader(h).u16_at(2), seq);
    q = Bytes(seq.data(), got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  list_sup_unit(s.app.listing, h, q);
}

void list_sup_bytes(Listing& out, Bytes unit) {
  ByteReader r(unit);
  std::size_t table = r.u16_at(2);
  Bytes head = unit.first(std::min<std::size_t>(unit.size(), kRecordSize));
  Bytes seq = table < unit.size()
                  ? unit.subspan(table, std::min<std::size_t>(unit.size() - table, kRecordSize))
                  : Bytes();
  list_sup_unit(out, head, seq);
}

void list_sup_unit(Listing& out, Bytes head, Bytes sequence) {
  out.clear();
  ByteReader h(head);
  if (!h.has(0, 4)) {
    out.add_linef("**** The file holds %ld bytes, too few for a sub-picture unit header",
                  static_cast<long>(h.size()));
    return;
  }
  std::uint16_t table = h.u16_at(2);
  out.add_linef("Size of sub-picture unit: %d", h.u16_at(0));
  out.add_linef("Offset to Display Control Sequence Table: %d", table);

  // Only the bytes actually read are walked: a short file ends the walk early.
  ByteReader q(sequence);
  if (!q.has(0, 4)) {
    out.add_linef("**** The display control sequence at offset %d runs past the end of the file",
                  table);
    return;
  }
  out.add_linef("Display Control Command Time: %d", q.u16_at(0));
  out.add_linef("Start address of next command table: %d", q.u16_at(2));

  // Every command moves the position on by at least one byte, so the walk ends
  // within the bytes read.
  std::size_t pos = 4;
  while (pos < q.size()) {
    std::uint8_t code = q.u8_at(pos);
    if (code == 0xFF) return;
    std::size_t n = parameter_bytes(code);
    if (!q.has(pos + 1, n)) {
      out.add_linef("**** Command %02x at offset %ld runs past the end of the data read", code,
                    static_cast<long>(table + pos));
      return;
    }
    show_command(out, code, q.bytes_at(pos + 1, n));
    if (code == 0x07) return;
    pos += 1 + n;
  }
  if (q.size() < kRecordSize)
    out.add_linef("**** The file ends at offset %ld before the end of the display control sequence",
                  static_cast<long>(table + q.size()));
}

}  // namespace quillon
