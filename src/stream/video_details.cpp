// Video pack details: the MPEG-2 sequence, picture and extension headers of the payload.
#include <algorithm>

#include "stream/decoders.h"
#include "stream/details.h"
#include "stream/pes_header_forms.h"

namespace quillon {

namespace {

constexpr std::uint32_t kSequenceHeader = 0x000001B3;
constexpr std::uint32_t kExtension = 0x000001B5;
constexpr std::uint32_t kPicture = 0x00000100;

void show_aspect_ratio(Listing& out, long a) {
  switch (a) {
    case 1:
      out.add_linef("    aspect_ratio_information %ld 1:1 DVD-Video Warning", a);
      break;
    case 2:
      out.add_linef("    aspect_ratio_information %ld 4:3", a);
      break;
    case 3:
      out.add_linef("    aspect_ratio_information %ld 16:9", a);
      break;
    case 4:
      out.add_linef("    aspect_ratio_information %ld 2.21:1 DVD-Video Warning", a);
      break;
    default:
      out.add_linef("    aspect_ratio_information %ld Illegal", a);
      break;
  }
}

void show_frame_rate(Listing& out, long f) {
  switch (f) {
    case 1:
      out.add_linef("    frame_rate_code %ld 23.976 DVD-Video Warning", f);
      break;
    case 2:
      out.add_linef("    frame_rate_code %ld 24 DVD-Video Warning", f);
      break;
    case 3:
      out.add_linef("    frame_rate_code %ld 25", f);
      break;
    case 4:
      out.add_linef("    frame_rate_code %ld 29.97", f);
      break;
    case 5:
      out.add_linef("    frame_rate_code %ld 30 DVD-Video Warning", f);
      break;
    case 6:
      out.add_linef("    frame_rate_code %ld 50 DVD-Video Warning", f);
      break;
    case 7:
      out.add_linef("    frame_rate_code %ld 59.94 DVD-Video Warning", f);
      break;
    case 8:
      out.add_linef("    frame_rate_code %ld 60 DVD-Video Warning", f);
      break;
    default:
      out.add_linef("    frame_rate_code %ld Illegal", f);
      break;
  }
}

const char* profile_text(unsigned v) {
  switch (v) {
    case 1:
      return "    profile_and_level_indication HP:";
    case 2:
      return "    profile_and_level_indication Spatially ScallableP:";
    case 3:
      return "    profile_and_level_indication SNR ScalableP:";
    case 4:
      return "    profile_and_level_indication MP:";
    case 5:
      return "    profile_and_level_indication SP:";
    default:
      return "    profile_and_level_indication ??P:";
  }
}

const char* level_text(unsigned v) {
  switch (v) {
    case 4:
      return "HL";
    case 6:
      return "H 1440L";
    case 8:
      return "ML";
    case 10:
      return "LL";
    default:
      return "??L";
  }
}

const char* set_text(bool set) {
  return set ? "Set" : "Not Set";
}

void show_cut_header(Listing& out, const char* what, std::size_t at) {
  out.add_linef("**** %s at payload byte %ld runs out at the end of the record", what,
                static_cast<long>(at));
}

// The sequence extension is looked for in the first 1035 bytes of the payload only.
void show_sequence_extension(Listing& out, const ByteReader& p) {
  for (std::size_t i = 11; i <= 1034 && p.has(i, 5); ++i) {
    if (p.u32_at(i) != kExtension || (p.u8_at(i + 4) >> 4) != 1) continue;
    if (!p.has(i, 6)) {
      show_cut_header(out, "sequence extension", i);
      return;
    }
    out.add_line("  SEQUENCE_EXTENSION");
    std::string line = profile_text(p.u8_at(i + 4) & 0x0F);
    line += level_text(p.u8_at(i + 5) >> 4);
    out.add_line(std::move(line));
    out.add_linef("    progressive_sequence %s", set_text(p.u8_at(i + 5) & 0x08));
    return;
  }
}

void show_picture_coding_extension(Listing& out, const ByteReader& p, std::size_t last) {
  for (std::size_t j = last; j <= last + 15 && p.has(j, 5); ++j) {
    if (p.u32_at(j) != kExtension || (p.u8_at(j + 4) >> 4) != 8) continue;
    if (!p.has(j, 9)) {
      show_cut_header(out, "picture coding extension", j);
      return;
    }
    out.add_line("  PICTURE_CODING_EXTENSION");
    switch (p.u8_at(j + 6) & 3) {
      case 1:
        out.add_line("    picture_structure Top Field");
        break;
      case 2:
        out.add_line("    picture_structure Bottom Field");
        break;
      case 3:
        out.add_line("    picture_structure Frame");
        break;
      default:
        out.add_line("    picture_structure Illegal");
        break;
    }
    out.add_linef("    top_field_first %s", set_text(p.u8_at(j + 7) & 0x80));
    out.add_linef("    repeat_first_field %s", set_text(p.u8_at(j + 7) & 0x02));
    out.add_linef("    progressive_frame %s", set_text(p.u8_at(j + 8) & 0x80));
    return;
  }
}

}  // namespace

void show_video_es(Listing& out, Bytes payload) {
  ByteReader p(payload);
  // Only a payload that begins with a sequence header is decoded.
  if (!p.has(0, 4) || p.u32_at(0) != kSequenceHeader) return;
  out.add_linef("video sequence_header_code %lx", static_cast<unsigned long>(kSequenceHeader));
  if (!p.has(0, 12)) {
    show_cut_header(out, "sequence header", 0);
    return;
  }
  out.add_linef("    horizontal_size_value width %ld", long{p.u8_at(4)} * 16 + (p.u8_at(5) >> 4));
  out.add_linef("    vertical_size_value height %ld", long{p.u8_at(5) & 0x0F} * 256 + p.u8_at(6));
  show_aspect_ratio(out, p.u8_at(7) >> 4);
  show_frame_rate(out, p.u8_at(7) & 0x0F);
  long rate = long{p.u8_at(8)} * 1024 + p.u8_at(9) * 4 + (p.u8_at(10) >> 6);
  out.add_linef("    bit_rate_value %ld, %ldbps", rate, rate * 400);
  long vbv = long{p.u8_at(10) & 0x1F} * 32 + (p.u8_at(11) >> 3);
  // The VBV buffer size counts units of 16 kbit, 2048 bytes each.
  out.add_linef("    vbv_buffer_size_value %ld, %ld bytes", vbv, vbv * 2048);

  show_sequence_extension(out, p);

  bool found = false;
  std::size_t last = 0;
  for (std::size_t i = 11; i < 2048 && p.has(i, 4);) {
    if (p.u32_at(i) != kPicture) {
      ++i;
      continue;
    }
    if (!p.has(i, 6)) {
      show_cut_header(out, "picture header", i);
      break;
    }
    switch ((p.u8_at(i + 5) >> 3) & 7) {
      case 1:
        out.add_line("    picture_coding_type I frame");
        break;
      case 2:
        out.add_line("    picture_coding_type P frame");
        break;
      case 3:
        out.add_line("    picture_coding_type B frame");
        break;
      default:
        out.add_line("    picture_coding_type Illegal frame type");
        break;
    }
    found = true;
    last = i;
    i += 5;
  }
  if (found) show_picture_coding_extension(out, p, last);
}

void show_video_details(Listing& out, Bytes record) {
  PesPacket p = show_stream_pack_headers(out, record, PesForm::video);
  out.add_line(" ");
  // The elementary stream only as far as the packet goes: what follows is another packet.
  std::size_t end = std::max(p.end, p.header_end);
  show_video_es(out, record.subspan(p.header_end, end - p.header_end));
}

}  // namespace quillon
