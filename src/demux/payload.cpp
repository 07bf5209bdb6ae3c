#include "demux/payload.h"

#include <algorithm>

#include "stream/pes_packet.h"

namespace quillon {

namespace {

struct PesBounds {
  std::size_t header_end = 0;  // first byte after the PES header
  std::size_t packet_end = 0;  // one past the packet's last byte, never past the record
  std::size_t substream = 0;   // where a private stream 1 packet's sub-stream id stands
  bool overruns = false;       // PES_packet_length reaches beyond the record
};

// The header fields the flags announce, each with its fixed size; and never less
// than PES_header_data_length says, so header stuffing is not taken for payload.
// The sub-stream id stands where the classification found it: at the end of the
// header that PES_header_data_length gives.
PesBounds pes_bounds(Bytes record) {
  ByteReader r(record);
  PesPacket packet = first_pes_packet(record);
  std::size_t p = packet.start;
  std::uint8_t flags = r.u8_at(p + 7);
  std::size_t h = p + 9;
  if (flags & 0x80) h += 5;            // PTS
  if ((flags & 0xC0) == 0xC0) h += 5;  // DTS
  if (flags & 0x20) h += 6;            // ESCR
  if (flags & 0x10) h += 3;            // ES rate
  if (flags & 0x08) h += 1;            // trick mode
  if (flags & 0x04) h += 1;            // additional copy info
  if (flags & 0x02) h += 2;            // previous PES CRC
  if (flags & 0x01) {
    std::uint8_t ext = r.u8_at(h);
    h += 1;
    if (ext & 0x80) h += 16;  // private data
    if (ext & 0x40) h += 1;   // pack header field
    if (ext & 0x20) h += 2;   // sequence counter
    if (ext & 0x10) h += 2;   // P-STD buffer
    if (ext & 0x01) h += 2;   // extension 2
  }
  PesBounds b;
  b.header_end = std::max(h, packet.header_end);
  b.packet_end = packet.end;
  b.substream = packet.header_end;
  b.overruns = packet.overruns;
  return b;
}

std::uint16_t clamp_length(std::size_t offset, std::size_t end) {
  return static_cast<std::uint16_t>(offset < end ? end - offset : 0);
}

std::uint16_t clamp_offset(std::size_t offset, Bytes record) {
  return static_cast<std::uint16_t>(std::min<std::size_t>(offset, record.size()));
}

}  // namespace

VideoPayload locate_video_payload(Bytes record) {
  PesBounds b = pes_bounds(record);
  VideoPayload v;
  v.offset = clamp_offset(b.header_end, record);
  v.length = clamp_length(b.header_end, b.packet_end);
  v.overruns = b.overruns;
  return v;
}

AudioPayload locate_audio_payload(Bytes record) {
  AudioPayload a;
  PesBounds b = pes_bounds(record);
  std::uint8_t id = ByteReader(record).u8_at(first_packet_offset(record) + 3);
  std::size_t offset = 0;
  const StreamKindRow* kind = nullptr;
  if (id == 0xBD) {
    std::size_t pos = b.substream;
    if (pos >= b.packet_end) return a;
    a.stream_id = record[pos];
    kind = substream_kind(a.stream_id);
    offset = pos + 1 + (kind ? kind->private_header : 0);
  } else {
    a.stream_id = id;
    kind = mpeg_audio_kind(id);
    offset = b.header_end;
  }
  if (!kind || !is_audio_kind(kind->kind) || kind->kind == StreamKind::sdds) return AudioPayload{};
  a.kind = kind->kind;
  a.found = true;
  a.stream_number = static_cast<std::uint8_t>(stream_number(*kind, a.stream_id));
  a.offset = clamp_offset(offset, record);
  a.length = clamp_length(offset, b.packet_end);
  a.overruns = b.overruns;
  return a;
}

LpcmFormat read_lpcm_format(Bytes record) {
  LpcmFormat f;
  ByteReader r(record);
  if (r.u8_at(first_packet_offset(record) + 3) != 0xBD) return f;
  PesBounds b = pes_bounds(record);
  std::size_t pos = b.substream;
  if (pos >= b.packet_end) return f;
  const StreamKindRow* kind = substream_kind(record[pos]);
  if (!kind || kind->kind != StreamKind::lpcm || !r.has(pos + 5, 1)) return f;
  std::uint8_t v = r.u8_at(pos + 5);
  static constexpr std::uint16_t kBits[4] = {16, 20, 24, 2};
  static constexpr std::uint32_t kRates[4] = {48000, 96000, 2, 2};
  f.bits_per_sample = kBits[v >> 6];
  f.sample_rate = kRates[(v >> 4) & 3];
  f.channels = static_cast<std::uint16_t>((v & 7) + 1);
  f.found = true;
  return f;
}

SubpicturePayload locate_subpicture_payload(Bytes record) {
  SubpicturePayload sp;
  ByteReader r(record);
  std::size_t p = first_packet_offset(record);
  if (r.u8_at(p + 3) != 0xBD) return sp;
  PesBounds b = pes_bounds(record);
  std::size_t pos = b.substream;
  if (pos >= b.packet_end) return sp;
  sp.substream_id = record[pos];
  sp.has_pts = (r.u8_at(p + 7) & 0x80) != 0;
  sp.offset = clamp_offset(pos + 1, record);
  sp.length = clamp_length(pos + 1, b.packet_end);
  sp.overruns = b.overruns;
  sp.found = true;
  return sp;
}

std::optional<std::uint32_t> navigation_start_ptm(Bytes record) {
  ByteReader r(record);
  if (!r.has(0x39, 4) || r.u32_at(0x26) != 0x000001BF) return std::nullopt;
  return r.u32_at(0x39);
}

}  // namespace quillon
