#include "stream/details.h"

#include <array>
#include <iterator>

#include "session/file_context.h"
#include "stream/decoders.h"
#include "stream/hex_display.h"
#include "stream/pes_header_forms.h"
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
  out.add_linef("   SCR = %08ld.%03ld", as_long(scr_base(scr)), as_long(scr_extension(scr)));
  std::uint32_t m = r.u32_at(10) >> 10;
  out.add_linef("    program_mux_rate = %ld, %ld BPS %ld bps", as_long(m), as_long(m * 50),
                as_long(m * 400));
  out.add_line(" ");
}

void show_system_header(Listing& out, Bytes record) {
  ByteReader r(record);
  out.add_linef("system_header_start_code %lx", static_cast<unsigned long>(r.u32_at(14)));
  out.add_linef("    header_length %ld", static_cast<long>(r.u16_at(18)));
  std::uint32_t rate = (r.u32_at(20) >> 9) & 0x3FFFFF;
  out.add_linef("    rate_bound = %ld, %ld BPS %ld bps", as_long(rate), as_long(rate * 50),
                as_long(rate * 400));
  std::uint8_t b23 = r.u8_at(23), b24 = r.u8_at(24), b25 = r.u8_at(25);
  out.add_linef("    audio_bound = %d", b23 >> 2);
  out.add_linef("    fixed_flag = %x", (b23 >> 1) & 1u);
  out.add_linef("    CSPS_flag = %x", b23 & 1u);
  out.add_linef("    system_audio_lock_flag = %x", (b24 >> 7) & 1u);
  out.add_linef("    system_video_lock_flag = %x", (b24 >> 6) & 1u);
  out.add_linef("    video_bound = %d", b24 & 0x1F);
  out.add_linef("    packet_rate_restriction_flag = %x", (b25 >> 7) & 1u);
  out.add_linef("    video_stream_id = %x", r.u8_at(26));
  show_buffer_bound(out, r, 27, 1024);
  out.add_linef("    audio_stream_id = %x", r.u8_at(29));
  show_buffer_bound(out, r, 30, 128);
  out.add_linef("    private_stream_1_id = %x", r.u8_at(32));
  show_buffer_bound(out, r, 33, 1024);
  out.add_linef("    private_stream_2_id = %x", r.u8_at(35));
  show_buffer_bound(out, r, 36, 1024);
  out.add_line(" ");
}

std::size_t show_pes_header(Listing& out, Bytes record) {
  std::size_t o = show_pes_header_form(out, record, PesForm::video);
  out.add_line(" ");
  return o;
}

void show_details(Session& s) {
  FileContext& f = s.app.file;
  std::array<std::uint8_t, kRecordSize> buf{};
  std::uint64_t a = record_address(f, f.current_record);
  read_record(f, f.current_record, buf);
  s.app.listing.clear();
  s.app.listing.add_linef("Details display of record %ld at file address %ld",
                          as_long(f.current_record), as_long(static_cast<std::uint32_t>(a)));
  show_record_details(s, buf, a, get_sector_type(buf, s.stream));
}

namespace {

using Decoder = void (*)(Session&, Bytes, std::uint64_t);

void nav(Session& s, Bytes rec, std::uint64_t) {
  show_nav_details(s, rec);
}
void video(Session& s, Bytes rec, std::uint64_t) {
  show_video_details(s, rec);
}
void subpicture(Session& s, Bytes rec, std::uint64_t) {
  show_subpicture_details(s, rec);
}
void audio(Session& s, Bytes rec, std::uint64_t a) {
  show_audio_details(s, rec, a);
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
    if (kKinds[t].decode) kKinds[t].decode(s, rec, a);
    return;
  }
  std::uint32_t p = static_cast<std::uint32_t>(a);
  out.add_line("Illegal sector type, no details available!");
  out.add_linef("Error at: offset %d sector number %d", static_cast<int>(p),
                static_cast<int>(p / kRecordSize));
  out.add_linef("Sector type found by get_sector_type: %02x %d", t, static_cast<int>(t));
  out.add_line("Sector data:");
  f.current_record = p / kRecordSize;
  hex_display(s, true);
}

}  // namespace quillon
