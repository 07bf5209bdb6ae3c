#include "stream/pes_header_forms.h"

#include "stream/sector.h"

namespace quillon {

std::size_t show_pes_header_form(Listing& out, Bytes record, PesForm form) {
  ByteReader r(record);
  out.add_linef("packet_start_code %lx", static_cast<unsigned long>(r.u32_at(14)));
  out.add_linef("    packet_length %d", r.u16_at(18));
  std::uint8_t f1 = r.u8_at(20), f2 = r.u8_at(21);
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
  out.add_linef("    header_data_length %d", r.u8_at(22));

  bool has_pts = pts_dts == 2 || pts_dts == 3;
  std::size_t o = 23;
  if (has_pts) {
    out.add_linef(
        "    PTS %ld",
        static_cast<long>(static_cast<std::int32_t>(decode_timestamp(r.bytes_at(23, 5)))));
    o = 28;
  }
  if (pts_dts == 3 && form != PesForm::audio) {
    out.add_linef(
        "    DTS %ld",
        static_cast<long>(static_cast<std::int32_t>(decode_timestamp(r.bytes_at(28, 5)))));
    o = 33;
  }
  if (extension) {
    // Audio packs keep the extension where a PTS alone would put it, with the
    // P-STD field at 29-30 and the header ending at 31, as their extraction reads them.
    std::size_t flags_at = form == PesForm::audio ? (has_pts ? 28 : 23) : o;
    std::size_t pstd_at = form == PesForm::audio ? 29 : flags_at + 1;
    std::uint8_t f = r.u8_at(flags_at);
    out.add_linef("    private_data_flag %x", (f >> 7) & 1u);
    out.add_linef("    pack_header_field_flag %x", (f >> 6) & 1u);
    out.add_linef("    program_packet_sequuence_counter_flag %x", (f >> 5) & 1u);
    out.add_linef("    p-std_buffer_flag %x", (f >> 4) & 1u);
    if (form != PesForm::subpicture)
      out.add_linef("    extension_flag_2 %x", f & 1u);
    else
      out.add_linef("    PES_extension_flag_2 %x", f & 1u);
    std::uint8_t a = r.u8_at(pstd_at), b = r.u8_at(pstd_at + 1);
    int size = (a & 0x1F) << 8 | b;
    unsigned scale = (a >> 5) & 1u;
    // The scale bit picks the unit of the size: 1024 bytes, or 128 (audio packs use 128).
    out.add_linef("    p-std_buffer_scale %x", scale);
    out.add_linef("    p-std_buffer_size %d, %d bytes", size, size * (scale ? 1024 : 128));
    o = form == PesForm::audio ? 31 : flags_at + 3;
  }
  while (o < record.size() && record[o] == 0xFF) ++o;
  return o < record.size() ? o : record.size();
}

}  // namespace quillon
