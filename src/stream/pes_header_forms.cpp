#include "stream/pes_header_forms.h"

#include <algorithm>

#include "stream/details.h"
#include "stream/sector.h"

namespace quillon {

PesPacket show_pes_header_form(Listing& out, Bytes record, PesForm form) {
  ByteReader r(record);
  PesPacket packet = first_pes_packet(record);
  const std::size_t p = packet.start;
  out.add_linef("packet_start_code %lx", static_cast<unsigned long>(r.u32_at(p)));
  out.add_linef("    packet_length %d", r.u16_at(p + 4));
  std::uint8_t f1 = r.u8_at(p + 6), f2 = r.u8_at(p + 7);
  out.add_linef("    scrambling_control %x", (f1 >> 4) & 3u);
  out.add_linef("    priority %x", (f1 >> 3) & 1u);
  out.add_linef("    data_alignment_indicator %x", (f1 >> 2) & 1u);
  out.add_linef("    copyright %x", (f1 >> 1) & 1u);
  out.add_linef("    original_or_copy %x", f1 & 1u);
  unsigned pts_dts = (f2 >> 6) & 3u;
  out.add_linef("    pts_dts_flags %x", pts_dts);
  out.add_linef("    escr_flag %x", (f2 >> 5) & 1u);
  out.add_linef("    es_rate_flag %x", (f2 >> 4) & 1u);
  out.add_linef("    dsm_tick_mode_flag %x", (f2 >> 3) & 1u);
  out.add_linef("    additional_copy_info_flag %x", (f2 >> 2) & 1u);
  out.add_linef("    pes_crc_flag %x", (f2 >> 1) & 1u);
  unsigned extension = f2 & 1u;
  out.add_linef("    pes_extension_flag %x", extension);
  out.add_linef("    header_data_length %d", r.u8_at(p + 8));

  std::size_t o = p + 9;
  if (pts_dts == 2 || pts_dts == 3) {
    out.add_linef("    PTS %llu",
                  static_cast<unsigned long long>(decode_timestamp(r.bytes_at(p + 9, 5))));
    o = p + 14;
  }
  if (pts_dts == 3) {
    // Audio packs do not show a DTS, but the extension still follows it.
    if (form != PesForm::audio)
      out.add_linef("    DTS %llu",
                    static_cast<unsigned long long>(decode_timestamp(r.bytes_at(p + 14, 5))));
    o = p + 19;
  }
  if (extension) {
    std::uint8_t f = r.u8_at(o);
    out.add_linef("    private_data_flag %x", (f >> 7) & 1u);
    out.add_linef("    pack_header_field_flag %x", (f >> 6) & 1u);
    out.add_linef("    program_packet_sequuence_counter_flag %x", (f >> 5) & 1u);
    out.add_linef("    p-std_buffer_flag %x", (f >> 4) & 1u);
    if (form != PesForm::subpicture)
      out.add_linef("    extension_flag_2 %x", f & 1u);
    else
      out.add_linef("    PES_extension_flag_2 %x", f & 1u);
    // The P-STD field stands after the flags byte only when the private data,
    // pack header and sequence counter fields it announces are absent, as on DVD.
    std::uint8_t a = r.u8_at(o + 1), b = r.u8_at(o + 2);
    int size = (a & 0x1F) << 8 | b;
    unsigned scale = (a >> 5) & 1u;
    // The scale bit picks the unit of the size: 1024 bytes, or 128 (audio packs use 128).
    out.add_linef("    p-std_buffer_scale %x", scale);
    out.add_linef("    p-std_buffer_size %d, %d bytes", size, size * (scale ? 1024 : 128));
  }
  packet.header_end = std::min(packet.header_end, record.size());
  return packet;
}

PesPacket show_stream_pack_headers(Listing& out, Bytes record, PesForm form) {
  show_pack_header(out, record);
  // ffmpeg's program streams carry a system header before the first packet of
  // a video or audio pack as well; its length says where the packet begins.
  if (system_header_offset(record) != 0) show_system_header(out, record);
  return show_pes_header_form(out, record, form);
}

}  // namespace quillon
