// Audio pack details: the private-stream header and first AC-3 frame, the LPCM
// header, or an MPEG audio frame header.
#include <algorithm>
#include <array>

#include "dvd/stream_kinds.h"
#include "stream/audio_headers.h"
#include "stream/decoders.h"
#include "stream/details.h"
#include "stream/pes_header_forms.h"

namespace quillon {

namespace {

// True when n bytes at record byte at are inside the record; otherwise says
// which header runs out, so no line shows a byte from beyond the record.
bool inside(Listing& out, const ByteReader& r, std::size_t at, std::size_t n, const char* what) {
  if (r.has(at, n)) return true;
  out.add_linef("**** %s runs out at the end of the record (byte %ld)", what,
                static_cast<long>(r.size()));
  return false;
}

// The sub-stream id, frame count and first access unit pointer that AC-3 and
// LPCM packs share; returns false when the record ends inside them.
bool show_private_header(Listing& out, const ByteReader& r, std::size_t s, std::uint32_t id,
                         std::uint64_t address, const char* what, std::uint16_t& pointer) {
  out.add_linef("    stream_id %x sub_stream_id %x", id, r.u8_at(s));
  if (!inside(out, r, s + 1, 1, what)) return false;
  out.add_linef("    number_of_frame_headers %d", r.u8_at(s + 1));
  if (!inside(out, r, s + 2, 2, what)) return false;
  pointer = r.u16_at(s + 2);
  std::uint64_t at = address + s + 2 + pointer;
  out.add_linef("    first_access_unit_pointer %ld At %llu", static_cast<long>(pointer),
                static_cast<unsigned long long>(at));
  return true;
}

void show_ac3_lines(Listing& out, const ByteReader& r, std::size_t s, std::size_t packet_end,
                    std::uint32_t id, std::uint64_t address) {
  std::uint16_t pointer = 0;
  if (!show_private_header(out, r, s, id, address, "AC-3 private stream header", pointer)) return;
  if (pointer == 0) {
    out.add_line("**** Illegal audio sector offset size of 0");
    return;
  }
  std::size_t frame = s + 3 + pointer;
  if (frame >= packet_end) {
    // What lies there is padding or another packet, not this frame.
    out.add_linef(
        "**** First AC-3 frame starts in a later packet (record byte %ld, the packet ends at %ld)",
        static_cast<long>(frame), static_cast<long>(packet_end));
    return;
  }
  show_ac3_frame_header(out, r.data().subspan(frame, packet_end - frame));
}

void show_lpcm_lines(Listing& out, const ByteReader& r, std::size_t s, std::uint32_t id,
                     std::uint64_t address) {
  const char* what = "LPCM private stream header";
  std::uint16_t pointer = 0;
  if (!show_private_header(out, r, s, id, address, what, pointer)) return;
  if (!inside(out, r, s + 4, 1, what)) return;
  std::uint8_t b4 = r.u8_at(s + 4);
  out.add_linef("    audio_emphasis_flag %x", (b4 >> 7) & 1u);
  out.add_linef("    audio_mute_flag %x", (b4 >> 6) & 1u);
  out.add_linef("    audio_frame_number %d", b4 & 0x1F);
  if (!inside(out, r, s + 5, 1, what)) return;
  std::uint8_t b5 = r.u8_at(s + 5);
  int quantization = b5 >> 6;
  switch (quantization) {
    case 0:
      out.add_linef("    quantization_word_length %d, 16 bits", quantization);
      break;
    case 1:
      out.add_linef("    quantization_word_length %d, 20 bits", quantization);
      break;
    case 2:
      out.add_linef("    quantization_word_length %d, 24 bits", quantization);
      break;
    default:
      out.add_linef("    quantization_word_length %d, Illegal", quantization);
      break;
  }
  int frequency = (b5 >> 4) & 3;
  switch (frequency) {
    case 0:
      out.add_linef("    audio_sameple_frequency %d, 48kHz", frequency);
      break;
    case 1:
      out.add_linef("    audio_sameple_frequency %d, 96kHz", frequency);
      break;
    default:
      out.add_linef("    audio_sameple_frequency %d, Illegal", frequency);
      break;
  }
  int channels = b5 & 7;
  if (channels == 0)
    out.add_linef("    number_of_audio_channels %d, 1 channel Mono", channels);
  else if (channels == 1)
    out.add_linef("    number_of_audio_channels %d, 2 channel Stereo", channels);
  else
    out.add_linef("    number_of_audio_channels %d, %d channel Multi", channels, channels + 1);
  if (!inside(out, r, s + 6, 1, what)) return;
  out.add_linef("    dynamic_range %d", r.u8_at(s + 6));
  if (!inside(out, r, s + 7, 4, "LPCM first sample")) return;
  out.add_linef("    first sample: %02x%02x %02x%02x", r.u8_at(s + 7), r.u8_at(s + 8),
                r.u8_at(s + 9), r.u8_at(s + 10));
}

void show_mpeg_lines(Listing& out, const ByteReader& whole, std::size_t s, std::size_t end,
                     std::uint32_t id) {
  out.add_linef("    stream_id %x ", id);
  // From the first payload byte (a frame often starts right there) to the end of
  // the packet: what follows the packet is padding or another stream.
  ByteReader r(whole.data().first(end));
  // Audio data holds 0xFFF patterns too: one whose layer, bit rate index or sample
  // rate code is reserved is no frame header, so a real header later in the packet
  // is preferred; only when there is none is the first pattern shown as found.
  std::size_t q = r.size(), first = r.size();
  for (std::size_t i = s; i + 1 < r.size(); ++i) {
    if (r.u8_at(i) != 0xFF || (r.u8_at(i + 1) & 0xF0) != 0xF0) continue;
    if (first == r.size()) first = i;
    if (!r.has(i + 2, 1)) break;
    std::uint8_t b1 = r.u8_at(i + 1), b2 = r.u8_at(i + 2);
    if ((b1 & 0x06) != 0 && (b2 >> 4) != 15 && ((b2 >> 2) & 3) != 3) {
      q = i;
      break;
    }
  }
  if (q == r.size()) q = first;
  if (q + 1 >= r.size()) {
    out.add_line("**** No MPEG audio frame header found before the end of the packet");
    return;
  }
  if (!r.has(q + 2, 1)) {
    out.add_linef(
        "**** MPEG audio frame header at record byte %ld runs out at the end of the "
        "packet",
        static_cast<long>(q));
    return;
  }
  std::uint8_t b1 = r.u8_at(q + 1), b2 = r.u8_at(q + 2);
  unsigned layer = (b1 >> 1) & 3;
  int index = b2 >> 4;
  out.add_linef("    ID %x ", (b1 >> 3) & 1u);
  out.add_linef("    Layer %x ", layer);
  out.add_linef("    Protection bit %x ", b1 & 1u);
  out.add_linef("    Bitrate index %d ", index);
  // Layer codes 3, 2, 1 name Layers I, II, III; code 0 is reserved.
  int rate = layer == 0
                 ? -1
                 : kMpegRates[static_cast<std::size_t>(3 - layer)][static_cast<std::size_t>(index)];
  if (rate == -1)
    out.add_line("    Illegal audio bit rate index value");
  else
    out.add_linef("    Bitrate %dK", rate);
  int selector = (b2 >> 2) & 3;
  out.add_linef("    sample_frequency selector %d ", selector);
  switch (selector) {
    case 0:
      out.add_line("    sample_frequency 44.1K");
      break;
    case 1:
      out.add_line("    sample_frequency 48K");
      break;
    case 2:
      out.add_line("    sample_frequency 32K");
      break;
    default:
      out.add_line("    Illegal sample_frequency selection");
      break;
  }
}

}  // namespace

void show_ac3_frame_header(Listing& out, Bytes frame) {
  ByteReader r(frame);
  if (!r.has(0, 5)) {
    out.add_linef("**** AC-3 frame header runs out at the end of the record after %ld bytes",
                  static_cast<long>(r.size()));
    return;
  }
  if (r.u16_at(0) != 0x0B77) out.add_line("**** No Sync Word at offset location in sector");
  std::uint8_t b4 = r.u8_at(4);
  static constexpr int kSampleRates[4] = {48, 44, 32, 3};
  int sample_rate = kSampleRates[b4 >> 6];
  unsigned code = b4 & 0x3F;
  if (code < 2 * kAc3Rates.size())
    out.add_linef("    Sample rate %dK, Bit rate %dK", sample_rate, kAc3Rates[code / 2]);
  else
    out.add_linef("    Sample rate %dK, Bit rate Illegal", sample_rate);
}

void show_audio_details(Listing& out, Bytes record, std::uint64_t address,
                        std::uint32_t stream_id) {
  PesPacket packet = show_stream_pack_headers(out, record, PesForm::audio);
  out.add_line(" ");
  ByteReader r(record);
  std::size_t at = packet.header_end;
  // Only a private stream 1 packet has a sub-stream id: in an MPEG audio packet
  // the byte after the header is audio data, whatever its value.
  bool has_byte = at < packet.end && packet.stream_id == 0xBD;
  std::uint8_t b = has_byte ? record[at] : 0;
  const StreamKindRow* kind = has_byte ? substream_kind(b) : nullptr;
  if (kind && kind->kind == StreamKind::ac3)
    show_ac3_lines(out, r, at, packet.end, stream_id, address);
  else if (kind && kind->kind == StreamKind::lpcm)
    show_lpcm_lines(out, r, at, stream_id, address);
  else if (stream_id <= 0xFF && mpeg_audio_kind(static_cast<std::uint8_t>(stream_id)))
    show_mpeg_lines(out, r, at, std::max(packet.end, at), stream_id);
  out.add_line(" ");
}

}  // namespace quillon
