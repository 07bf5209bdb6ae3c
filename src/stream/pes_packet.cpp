#include "stream/pes_packet.h"

#include <algorithm>

namespace quillon {

namespace {

std::size_t after_pack_header(const ByteReader& r) {
  return 14 + (r.u8_at(13) & 0x07u);
}

}  // namespace

std::size_t system_header_offset(Bytes record) {
  ByteReader r(record);
  std::size_t at = after_pack_header(r);
  return r.u32_at(at) == kSystemHeaderStartCode ? at : 0;
}

std::size_t first_packet_offset(Bytes record) {
  ByteReader r(record);
  std::size_t at = after_pack_header(r);
  if (r.u32_at(at) == kSystemHeaderStartCode) at += 6 + std::size_t{r.u16_at(at + 4)};
  return at;
}

PesPacket read_pes_packet(Bytes record, std::size_t start) {
  ByteReader r(record);
  PesPacket p;
  p.start = start;
  if ((r.u32_at(start) >> 8) != 0x000001) return p;
  p.stream_id = r.u8_at(start + 3);
  std::size_t declared_end = start + 6 + std::size_t{r.u16_at(start + 4)};
  p.overruns = declared_end > record.size();
  p.end = std::min(declared_end, record.size());
  // Padding and private stream 2 have no header beyond the length.
  p.mpeg2_header = p.stream_id != 0xBE && p.stream_id != 0xBF;
  if (!p.mpeg2_header) {
    p.header_end = std::min(start + 6, p.end);
    return p;
  }
  // '10' marks the MPEG-2 header; the two bits after it are the scrambling control.
  std::uint8_t first = r.u8_at(start + 6);
  if ((first & 0xC0) == 0x80) p.scrambling = (first >> 4) & 3u;
  std::uint8_t flags = r.u8_at(start + 7);
  p.pts_dts_flags = flags >> 6;
  p.extension = (flags & 1u) != 0;
  p.header_end = start + 9 + std::size_t{r.u8_at(start + 8)};
  return p;
}

bool is_scrambled(Bytes record) {
  if (ByteReader(record).u32_at(0) != 0x000001BA) return false;
  return first_pes_packet(record).scrambling != 0;
}

}  // namespace quillon
