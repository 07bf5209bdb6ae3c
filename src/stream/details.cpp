#include "stream/details.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "session/file_context.h"
#include "stream/decoders.h"
#include "stream/hex_display.h"
#include "stream/pes_header_forms.h"
#include "stream/pes_packet.h"
#include "stream/sector.h"

namespace quillon {

namespace {
long as_long(std::uint32_t v) {
  return static_cast<long>(static_cast<std::int32_t>(v));
}

void show_buffer_bound(Listing& out, const ByteReader& r, std::size_t off, long unit) {
  int b = r.u16_at(off) & 0x1FFF;
  out.add_linef("      PSTD_buf_bound = %d, %ld bytes", b, b * unit);
}
}  // namespace

void show_pack_header(Listing& out, Bytes record) {
  ByteReader r(record);
  out.add_linef("pack_start_code %lx", static_cast<unsigned long>(r.u32_at(0)));
  Bytes scr = r.bytes_at(4, 6);
  out.add_linef("   SCR = %08llu.%03ld", static_cast<unsigned long long>(scr_base(scr)),
                as_long(scr_extension(scr)));
  std::uint32_t m = r.u32_at(10) >> 10;
  out.add_linef("    program_mux_rate = %ld, %ld BPS %ld bps", as_long(m), as_long(m * 50),
                as_long(m * 400));
  out.add_line(" ");
}

void show_system_header(Listing& out, Bytes record) {
  ByteReader r(record);
  // At byte 14 in a navigation pack; after pack stuffing wherever it stands.
  std::size_t h = system_header_offset(record);
  if (h == 0) h = 14;
  std::size_t length = r.u16_at(h + 4);
  out.add_linef("system_header_start_code %lx", static_cast<unsigned long>(r.u32_at(h)));
  out.add_linef("    header_length %ld", static_cast<long>(length));
  std::uint32_t rate = (r.u32_at(h + 6) >> 9) & 0x3FFFFF;
  out.add_linef("    rate_bound = %ld, %ld BPS %ld bps", as_long(rate), as_long(rate * 50),
                as_long(rate * 400));
  std::uint8_t b9 = r.u8_at(h + 9), b10 = r.u8_at(h + 10), b11 = r.u8_at(h + 11);
  out.add_linef("    audio_bound = %d", b9 >> 2);
  out.add_linef("    fixed_flag = %x", (b9 >> 1) & 1u);
  out.add_linef("    CSPS_flag = %x", b9 & 1u);
  out.add_linef("    system_audio_lock_flag = %x", (b10 >> 7) & 1u);
  out.add_linef("    system_video_lock_flag = %x", (b10 >> 6) & 1u);
  out.add_linef("    video_bound = %d", b10 & 0x1F);
  out.add_linef("    packet_rate_restriction_flag = %x", (b11 >> 7) & 1u);
  // One entry of three bytes per stream, as many as header_length holds (a
  // navigation pack has four, ffmpeg's program streams two).
  std::size_t end = std::min(h + 6 + length, record.size());
  for (std::size_t e = h + 12; e + 3 <= end && (r.u8_at(e) & 0x80) != 0; e += 3) {
    std::uint8_t id = r.u8_at(e);
    const char* name = "stream_id";
    if (id == 0xB9 || (id >= 0xE0 && id <= 0xEF))
      name = "video_stream_id";
    else if (id == 0xB8 || (id >= 0xC0 && id <= 0xDF))
      name = "audio_stream_id";
    else if (id == 0xBD)
      name = "private_stream_1_id";
    else if (id == 0xBF)
      name = "private_stream_2_id";
    out.add_linef("    %s = %x", name, id);
    // The scale bit gives the unit: 1024 bytes, or 128 (the audio entry of a navigation pack).
    std::uint16_t v = r.u16_at(e + 1);
    show_buffer_bound(out, r, e + 1, (v & 0x2000) != 0 ? 1024 : 128);
  }
  out.add_line(" ");
}

std::size_t show_pes_header(Listing& out, Bytes record) {
  std::size_t o = show_pes_header_form(out, record, PesForm::video).header_end;
  out.add_line(" ");
  return o;
}

void show_details(Session& s) {
  FileContext& f = s.app.file;
  std::array<std::uint8_t, kRecordSize> buf{};
  std::uint64_t a = record_address(f, f.current_record);
  // A record cut by the end of the file is decoded as far as it goes, not into the zeros after it.
  Bytes rec(buf.data(), read_record(f, f.current_record, buf));
  s.app.listing.clear();
  s.app.listing.add_linef("Details display of record %llu at file address %llu",
                          static_cast<unsigned long long>(f.current_record),
                          static_cast<unsigned long long>(a));
  show_record_details(s, rec, a, get_sector_type(rec, s.stream));
}

namespace {

using Decoder = void (*)(Listing&, Bytes, std::uint64_t, std::uint32_t);

void nav(Listing& out, Bytes rec, std::uint64_t, std::uint32_t) {
  show_nav_details(out, rec);
}
void video(Listing& out, Bytes rec, std::uint64_t, std::uint32_t) {
  show_video_details(out, rec);
}
void subpicture(Listing& out, Bytes rec, std::uint64_t, std::uint32_t) {
  show_subpicture_details(out, rec);
}
void audio(Listing& out, Bytes rec, std::uint64_t a, std::uint32_t id) {
  show_audio_details(out, rec, a, id);
}

// The title each kind of pack gets, and its decoder (none for DTS and SDDS), by sector type.
struct KindDetails {
  const char* title;
  Decoder decode;
};
constexpr KindDetails kKinds[] = {
    {nullptr, nullptr},  // illegal: the error lines below
    {"  VOB Video Pack Details", video},
    {"  VOB Navigations Pack Details", nav},
    {"  VOB Sub-Picture Pack Details", subpicture},
    {"  VOB AC3 Audio Pack Details", audio},
    {"  VOB DTS Audio Pack Details ** NOT SUPPORTED", nullptr},
    {"  VOB SDDS Audio Pack Details ** NOT SUPPORTED", nullptr},
    {"  VOB PCM Audio Pack Details", audio},
    {"  VOB MPEG Audio Pack Details", audio},
};

}  // namespace

void show_record_details(Session& s, Bytes rec, std::uint64_t a, std::uint32_t t) {
  FileContext& f = s.app.file;
  Listing& out = s.app.listing;
  if (t == sector_padding) return;  // a padding pack shows only the title line
  if (t != sector_illegal && t < std::size(kKinds)) {
    out.add_line(kKinds[t].title);
    out.add_line(" ");
    // Its payload would decode as noise.
    if (is_scrambled(rec)) {
      out.add_line(std::string("The payload of this pack is scrambled: ") + kEncryptedVobs);
      return;
    }
    if (kKinds[t].decode) kKinds[t].decode(out, rec, a, s.stream.last_stream_id);
    return;
  }
  out.add_line("Illegal sector type, no details available!");
  out.add_linef("Error at: offset %llu sector number %llu", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(a / kRecordSize));
  out.add_linef("Sector type found by get_sector_type: %02x %d", t, static_cast<int>(t));
  out.add_line("Sector data:");
  f.current_record = a / kRecordSize;
  hex_display(s, true);
}

}  // namespace quillon
