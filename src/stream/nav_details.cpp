// Navigation pack details: every PCI and DSI field, one line each.
#include <array>
#include <string>

#include "dvd/nav_command.h"
#include "platform/format.h"
#include "stream/decoders.h"
#include "stream/details.h"

namespace quillon {

namespace {

// These fields are shown as signed 32-bit numbers: an address above 2^31 prints
// negative, as every other view of the same value does.
long as_long(std::uint32_t v) {
  return static_cast<long>(static_cast<std::int32_t>(v));
}
int as_int(std::uint32_t v) {
  return static_cast<std::int32_t>(v);
}

// Record byte 45, where the PCI data begins.
constexpr std::size_t kPci = 45;

// Field access for one packet of the pack. The DSI is placed by the PCI packet
// length, so any of its fields can fall outside the record: each line asks for
// its bytes first, and the first one that is not there ends the packet with a
// line saying where, instead of showing bytes from beyond the record.
class PacketFields {
 public:
  PacketFields(Listing& out, Bytes record, const char* packet)
      : out_(out), r_(record), packet_(packet) {}

  // True when n bytes at record byte at are inside the record.
  bool need(std::size_t at, std::size_t n, const char* field) {
    if (stopped_) return false;
    if (r_.has(at, n)) return true;
    stopped_ = true;
    out_.add_linef(
        "**** %s packet runs out at the end of the record (%ld bytes): %s at record "
        "byte %ld and the fields after it are not shown",
        packet_, static_cast<long>(r_.size()), field, static_cast<long>(at));
    return false;
  }
  bool stopped() const { return stopped_; }

  std::uint8_t u8(std::size_t at) const { return r_.u8_at(at); }
  std::uint16_t u16(std::size_t at) const { return r_.u16_at(at); }
  std::uint32_t u32(std::size_t at) const { return r_.u32_at(at); }
  Bytes bytes(std::size_t at, std::size_t n) const { return r_.bytes_at(at, n); }

 private:
  Listing& out_;
  ByteReader r_;
  const char* packet_;
  bool stopped_ = false;
};

// Hours, minutes and seconds as BCD bytes, then frames with the rate in bits 7-6.
// The digits are shown as found, not checked.
std::string cell_time(PacketFields& f, std::size_t at) {
  auto bcd = [](std::uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); };
  std::uint8_t fr = f.u8(at + 3);
  return format("%02d:%02d:%02d.%02d", bcd(f.u8(at)), bcd(f.u8(at + 1)), bcd(f.u8(at + 2)),
                ((fr >> 4) & 3) * 10 + (fr & 0x0F));
}

void show_pci(Listing& out, PacketFields& f) {
  if (!f.need(38, 7, "PCI packet header")) return;
  out.add_linef("PCI packet_start_code_prefix %lx", static_cast<unsigned long>(f.u32(38)));
  out.add_linef("    packete_length %ld", static_cast<long>(f.u16(42)));
  out.add_linef("    PCI sub_stream_id %x", f.u8(44));
  out.add_line("  PCI General Information");

  const std::size_t p = kPci;
  if (!f.need(p, 28, "pci_gi")) return;
  out.add_linef("    nv_pck_lbn %ld LBN of Nav pack", as_long(f.u32(p)));
  // The top two bits of the category are the analog protection system bits.
  out.add_linef("    vobu_cat %x Category of VOBU (analog prot. sys.)", f.u8(p + 4) >> 6);
  out.add_linef("    vobu_uop_ctl %lx User Operation control of VOBU",
                static_cast<unsigned long>(f.u32(p + 8)));
  out.add_linef("    vobu_s_ptm %ld Start PTM of VOBU", as_long(f.u32(p + 12)));
  out.add_linef("    vobu_e_ptm %ld End PTM of VOBU", as_long(f.u32(p + 16)));
  out.add_linef("    vobu_se_e_ptm %ld End PTM ov VOBU if Seq_End_Code", as_long(f.u32(p + 20)));
  std::string eltm = cell_time(f, p + 24);
  switch (f.u8(p + 27) >> 6) {
    case 3:
      out.add_linef("    c_eltm %s Cell Elapsed Time at 30 FPS", eltm.c_str());
      break;
    case 1:
      out.add_linef("    c_eltm %s Cell Elapsed Time at 25 FPS", eltm.c_str());
      break;
    default:
      out.add_linef("    c_eltm %s Cell Elapsed Time Unknown or illegal VOB Mux frame rate",
                    eltm.c_str());
      break;
  }

  out.add_line("  Angle Information for non-seamless play");
  if (!f.need(p + 60, 36, "nsml_agli")) return;
  for (unsigned i = 1; i <= 9; ++i) {
    std::uint32_t e = f.u32(p + 60 + 4 * (i - 1));
    out.add_linef("    VOBU #%d Before/After %x RLBN address %d", i, e >> 31,
                  as_int(e & 0x7FFFFFFF));
  }

  if (!f.need(p + 96, 22, "hli_gi")) return;
  out.add_line("  Button Highlight Information");
  out.add_linef("    hli_ss %d Status of Highlight", f.u16(p + 96));
  out.add_linef("    hli_s_ptm %d Start PTM of Highlight", as_int(f.u32(p + 98)));
  out.add_linef("    hli_e_ptm %d End PTM of Highlight", as_int(f.u32(p + 102)));
  out.add_linef("    hli_sl_e_ptm %d End PTM of Button select", as_int(f.u32(p + 106)));
  unsigned m = f.u16(p + 110);
  out.add_linef("    btn_md: %04x [Button Modes]", m);
  out.add_linef("      btngr_ns: %d [Button Groups]", (m >> 12) & 3);
  out.add_linef("      btngr1_dsp_ty: %x [Button grp 1 display type]", (m >> 8) & 7);
  out.add_linef("      btngr2_dsp_ty: %x [Button grp 2 display type]", (m >> 4) & 7);
  out.add_linef("      btngr3_dsp_ty: %x [Button grp 3 display type]", m & 7);
  out.add_linef("      btn_ofn: %d [Button offset number]", f.u8(p + 112));
  out.add_linef("      btn_ns: %d [Number of buttons]", f.u8(p + 113));
  out.add_linef("      nsl_btn_ns: %d [Number of selectable buttons]", f.u8(p + 114));
  out.add_linef("      fosl_btnn: %d [Default button at start PTM]", f.u8(p + 116));
  out.add_linef("      foac_btnn: %d [Default button at termination PTM]", f.u8(p + 117));

  out.add_line("  Button Color Information Table");
  if (!f.need(p + 118, 24, "btn_colit")) return;
  for (unsigned j = 1; j <= 3; ++j) {
    std::size_t at = p + 118 + 8 * (j - 1);
    out.add_linef("      btn_coli%d: %02x [Selection Color Info.]", j, f.u32(at));
    out.add_linef("      btn_coli%d: %02x [Action Color Info.]", j, f.u32(at + 4));
  }

  out.add_line("  Button Navigational Commands");
  for (unsigned b = 1; b <= 18; ++b) {
    std::size_t at = p + 142 + 18 * (b - 1);
    if (!f.need(at, 18, "btni")) return;
    std::uint8_t b0 = f.u8(at), b1 = f.u8(at + 1), b2 = f.u8(at + 2);
    std::uint8_t b3 = f.u8(at + 3), b4 = f.u8(at + 4), b5 = f.u8(at + 5);
    int start_x = (b0 & 0x3F) * 16 + (b1 >> 4);
    int end_x = (b1 & 3) * 256 + b2;
    int start_y = (b3 & 0x3F) * 16 + (b4 >> 4);
    int end_y = (b4 & 3) * 256 + b5;
    out.add_linef("      btn_coln: %d [Button %d color number]", b0 >> 6, b);
    out.add_linef("      Auto action mode: %x [Button %d Selection/Action modes]", b3 >> 6, b);
    out.add_linef("      Location: %03dx%03d %03dx%03d [Button %d coordinates]", start_x, start_y,
                  end_x, end_y, b);
    out.add_linef("      Adjacent buttons: %d %d %d %d [to Button %d]", f.u8(at + 6), f.u8(at + 7),
                  f.u8(at + 8), f.u8(at + 9), b);
    std::string line = format("      Nav cmd: %08x%08x", f.u32(at + 10), f.u32(at + 14));
    line += describe_nav_command(f.bytes(at + 10, 8).first<8>());
    out.add_line(std::move(line));
    out.add_line(" ");
  }

  out.add_line("  Recording Information ISRC is skipped");
  out.add_line(" ");
}

// One VOBU search entry: bits 29-0 all set means there is no such VOBU.
void show_search_entry(Listing& out, std::uint32_t e, const char* name, bool hex_address) {
  if ((e & 0x3FFFFFFF) == 0x3FFFFFFF) {
    out.add_linef("    %s - Does not exist %08x", name, e);
  } else if (hex_address) {
    out.add_linef("    %s %x %x %x", name, e >> 31, (e >> 30) & 1, e & 0x3FFFFFFF);
  } else {
    out.add_linef("    %s %x %x %d", name, e >> 31, (e >> 30) & 1, as_int(e & 0x3FFFFFFF));
  }
}

// The 19 timed entries of one direction, farthest first. The label counts half
// seconds: 240, 120, 60, 20, then 15 down to 1.
void show_search_run(Listing& out, PacketFields& f, std::size_t first, bool forward) {
  int half_seconds = 240;
  for (unsigned k = 1; k <= 19; ++k) {
    std::size_t at = forward ? first + 4 * (k - 1) : first - 4 * (k - 1);
    std::string name = format(
        forward ? "Next VOBU %f seconds from present" : "Previous VOBU %f seconds from present",
        half_seconds / 2.0);
    show_search_entry(out, f.u32(at), name.c_str(), false);
    if (half_seconds == 20) half_seconds = 16;
    if (half_seconds == 60) half_seconds = 21;
    if (half_seconds == 120) half_seconds = 61;
    if (half_seconds == 240) half_seconds = 121;
    --half_seconds;
  }
}

void show_dsi(Listing& out, PacketFields& f, std::size_t d) {
  if (!f.need(d, 4, "DSI packet_start_code_prefix")) return;
  out.add_linef("DSI packet_start_code_prefix %lx", static_cast<unsigned long>(f.u32(d)));
  if (!f.need(d + 4, 2, "DSI packete_length")) return;
  out.add_linef("    packete_length %ld Substream", static_cast<long>(f.u16(d + 4)));
  if (!f.need(d + 6, 1, "DSI sub_stream_id")) return;
  out.add_linef("    DSI sub_stream_id %x", f.u8(d + 6));
  out.add_line("  Data Search Information (DSI) General Information");

  const std::size_t s = d + 7;
  if (!f.need(s, 32, "dsi_gi")) return;
  out.add_linef("      nv_pck_scr %ld", as_long(f.u32(s)));
  out.add_linef("      nv_pck_lbn %ld Logical Block Number", as_long(f.u32(s + 4)));
  out.add_linef("      vobu_ea %ld End adr of VOBU", as_long(f.u32(s + 8)));
  out.add_linef("      vobu_1stref_ea %ld First ref. picture", as_long(f.u32(s + 12)));
  out.add_linef("      vobu_2ndref_ea %ld Second ref. picture", as_long(f.u32(s + 16)));
  out.add_linef("      vobu_3rdref_ea %ld Third ref. picture", as_long(f.u32(s + 20)));
  out.add_linef("      vobu_vob_idn %d VOB ID number", f.u16(s + 24));
  out.add_linef("      vobu_c_idn %d Cell ID number of VOBU", f.u8(s + 27));
  out.add_linef("      c_eltm %s Cell elapse time", cell_time(f, s + 28).c_str());

  out.add_line("  Seamless Playback Information SML_PBI");
  if (!f.need(s + 32, 20, "sml_pbi")) return;
  unsigned c = f.u16(s + 32);
  out.add_linef("    PREU flag %x ", (c >> 15) & 1);
  out.add_linef("    ILVU flag %x ", (c >> 14) & 1);
  out.add_linef("    Unit Start flag %x ", (c >> 13) & 1);
  out.add_linef("    Unit End flag %x ", (c >> 12) & 1);
  out.add_linef("    ilvu_ea %d RLBN adr. of last pack in this ILVU", as_int(f.u32(s + 34)));
  out.add_linef("    nxt_ilvu_sa %d RLBN of Next ILVU pack in this chain", as_int(f.u32(s + 38)));
  out.add_linef("    nxt_ilvu_sz %d Size of next ILVU in this chain", f.u16(s + 42));
  out.add_linef("    vob_v_s_ptm %d PTM of first video frame in first GOP in VOB",
                as_int(f.u32(s + 44)));
  out.add_linef("    vob_v_e_ptm %d PTM of last video frame in last GOP in VOB",
                as_int(f.u32(s + 48)));
  for (unsigned k = 0; k < 8; ++k) {
    if (!f.need(s + 52 + 8 * k, 8, "vob_a_stp_ptm")) return;
    out.add_linef("    vob_a_stp_ptm 1: %d 2: %d ", as_int(f.u32(s + 52 + 8 * k)),
                  as_int(f.u32(s + 56 + 8 * k)));
  }
  for (unsigned k = 0; k < 8; ++k) {
    if (!f.need(s + 116 + 8 * k, 8, "vob_a_gap_len")) return;
    out.add_linef("    vob_a_gap_len 1: %d 2: %d ", as_int(f.u32(s + 116 + 8 * k)),
                  as_int(f.u32(s + 120 + 8 * k)));
  }

  out.add_line("  Angle Information for Seamless Jumps");
  for (unsigned i = 1; i <= 9; ++i) {
    std::size_t at = s + 180 + 6 * (i - 1);
    if (!f.need(at, 6, "sml_agli")) return;
    out.add_linef("    agl_c %x Location Befor/After nav pack", i);
    out.add_linef("    agl_c %d RLBN %d Next ILVU of this angle", i,
                  as_int(f.u32(at) & 0x7FFFFFFF));
    out.add_linef("    agl_c %d Size %d Length of ILVU of this angle", i, f.u16(at + 4));
    out.add_line(" ");
  }

  out.add_line("  VOBU Search Information (VOBU_SRI)");
  if (!f.need(s + 234, 168, "vobu_sri")) return;
  show_search_entry(out, f.u32(s + 234), "Next VOBU with video", false);
  show_search_entry(out, f.u32(s + 314), "Next VOBU with possible video", false);
  show_search_run(out, f, s + 238, true);
  show_search_entry(out, f.u32(s + 318), "Previous VOBU with possible video", true);
  show_search_entry(out, f.u32(s + 398), "Previous VOBU with video", false);
  show_search_run(out, f, s + 394, false);

  out.add_line("  Synchronous Information (SYNCI)");
  if (!f.need(s + 402, 16, "synci audio")) return;
  for (unsigned k = 0; k < 8; ++k) {
    unsigned v = f.u16(s + 402 + 2 * k);
    out.add_linef("    Sync. Audio: Before/After flag %x, RLBN from this pack %04x", v >> 15,
                  v & 0x7FFF);
  }
  if (!f.need(s + 418, 128, "synci sub-picture")) return;
  for (unsigned k = 0; k < 32; ++k) {
    std::uint32_t v = f.u32(s + 418 + 4 * k);
    out.add_linef("    Sync. Subpicture: Before/After flag %x, RLBN from this pack %08x", v >> 31,
                  v & 0x7FFFFFFF);
  }
}

}  // namespace

void show_nav_details(Listing& out, Bytes record) {
  show_pack_header(out, record);
  show_system_header(out, record);
  PacketFields pci(out, record, "PCI");
  show_pci(out, pci);
  if (pci.stopped()) return;
  // The DSI packet follows the PCI packet, whose total size is its length + 6.
  PacketFields dsi(out, record, "DSI");
  show_dsi(out, dsi, 44 + std::size_t{pci.u16(42)});
}

}  // namespace quillon
