#include "stream/sector.h"

#include <cstring>
#include <functional>

#include "stream/pes_packet.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillon {

namespace {

std::uint32_t classify_substream(std::uint8_t id, StreamState& state) {
  if (id == 0x48 || id == 0xFF) return sector_illegal;
  const StreamKindRow* kind = substream_kind(id);
  if (!kind) {
    state.last_stream_id = 0;
    return sector_illegal;
  }
  state.last_stream_id = id;
  return kind->sector_type;
}

}  // namespace

std::uint8_t find_substream_id(Bytes packet) {
  // The id is the first payload byte: where PES_header_data_length ends the
  // header, whatever stuffing the muxer put in it. Beyond the packet there is none.
  PesPacket p = read_pes_packet(packet, 0);
  if (p.stream_id == 0 || p.header_end >= p.end) return 0;
  return packet[p.header_end];
}

std::uint32_t get_sector_type(Bytes record, StreamState& state) {
  ByteReader r(record);
  bool after_system_header = system_header_offset(record) != 0;
  std::size_t at = first_packet_offset(record);
  std::uint32_t c = r.u32_at(at);
  if (c == 0x000001BE) return sector_padding;
  if (c >= 0x000001E0 && c <= 0x000001EF) {
    state.last_stream_id = c & 0xFF;
    return sector_video;
  }
  if (c >= 0x000001C0 && c <= 0x000001DF) {
    state.last_stream_id = c & 0xFF;
    return sector_mpeg_audio;
  }
  if (c == 0x000001BF) {
    // Only the navigation pack's own system header resets the kept id.
    if (after_system_header) state.last_stream_id = 0;
    return r.u8_at(at + 6) <= 1 ? sector_navigation : sector_illegal;
  }
  if (c == 0x000001BD)
    return classify_substream(find_substream_id(record.size() > at ? record.subspan(at) : Bytes()),
                              state);
  return sector_illegal;
}

std::uint64_t scr_base(Bytes scr) {
  ByteReader f(scr);
  std::uint64_t b0 = f.u8_at(0), b1 = f.u8_at(1), b2 = f.u8_at(2), b3 = f.u8_at(3), b4 = f.u8_at(4);
  std::uint64_t v = ((b0 >> 3) & 0x07) << 30 | (b0 & 0x03) << 28 | b1 << 20 |
                    ((b2 >> 3) & 0x1F) << 15 | (b2 & 0x03) << 13 | b3 << 5 | ((b4 >> 3) & 0x1F);
  return v;
}

std::uint32_t scr_extension(Bytes scr) {
  ByteReader f(scr);
  return (std::uint32_t{f.u8_at(4)} & 0x03) << 7 | (std::uint32_t{f.u8_at(5)} >> 1);
}

std::uint64_t decode_timestamp(Bytes field) {
  ByteReader t(field);
  std::uint64_t v = (std::uint64_t{t.u8_at(0)} >> 1 & 0x07) << 30 |
                    std::uint64_t{t.u8_at(1)} << 22 | (std::uint64_t{t.u8_at(2)} >> 1) << 15 |
                    std::uint64_t{t.u8_at(3)} << 7 | (std::uint64_t{t.u8_at(4)} >> 1);
  return v;
}

std::optional<std::uint64_t> record_pts(Bytes record) {
  PesPacket p = first_pes_packet(record);
  if ((p.pts_dts_flags & 2u) == 0) return std::nullopt;
  return decode_timestamp(ByteReader(record).bytes_at(p.start + 9, 5));
}

std::optional<std::uint64_t> record_dts(Bytes record) {
  PesPacket p = first_pes_packet(record);
  if (p.pts_dts_flags != 3) return std::nullopt;
  return decode_timestamp(ByteReader(record).bytes_at(p.start + 14, 5));
}

namespace {

// Next position at or after i (below limit) where two zero bytes start: the
// only places a start code can begin. Sixteen positions at a time where SSE2 is there.
std::size_t next_zero_pair(const std::uint8_t* data, std::size_t i, std::size_t limit,
                           std::size_t size) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (i + 17 <= size && i < limit) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 1));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, zero), _mm_cmpeq_epi8(b, zero))));
    if (mask) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    i += 16;
  }
#endif
  for (; i < limit && i + 1 < size; ++i)
    if (data[i] == 0 && data[i + 1] == 0) return i;
  return limit;
}

// Calls at(position, code) for each start code that begins at 0 to 2044 (the
// record and a little of the next one) until it returns false.
template <typename At>
void scan_start_codes(Bytes b, At at) {
  std::size_t limit = b.size() >= 2048 ? 2045 : (b.size() >= 4 ? b.size() - 3 : 0);
  const std::uint8_t* data = b.data();
  for (std::size_t i = next_zero_pair(data, 0, limit, b.size()); i < limit;
       i = next_zero_pair(data, i + 1, limit, b.size())) {
    if (data[i + 2] == 0x01 && !at(i, data[i + 3])) return;
  }
}

PictureInfo picture_at(const ByteReader& r, std::size_t i) {
  PictureInfo p;
  std::uint8_t b4 = r.u8_at(i + 4), b5 = r.u8_at(i + 5);
  p.frame_number = b4 * 4 + (b5 >> 6);
  p.frame_type = (b5 >> 3) & 0x07;
  return p;
}

}  // namespace

PictureInfo find_picture_header(Bytes b) {
  PictureInfo info;
  ByteReader r(b);
  scan_start_codes(b, [&](std::size_t i, std::uint8_t code) {
    if (code == 0xB8) info.gop = 1;
    if (code != 0x00) return true;
    PictureInfo p = picture_at(r, i);
    info.frame_number = p.frame_number;
    info.frame_type = p.frame_type;
    return false;
  });
  return info;
}

bool find_pictures(Bytes b, const std::function<void(const PictureInfo&)>& each) {
  bool gop = false;
  ByteReader r(b);
  scan_start_codes(b, [&](std::size_t i, std::uint8_t code) {
    if (code == 0xB8) gop = true;
    if (code == 0x00) each(picture_at(r, i));
    return true;
  });
  return gop;
}

}  // namespace quillon
