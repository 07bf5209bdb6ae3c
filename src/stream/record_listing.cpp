#include "stream/record_listing.h"

#include <algorithm>
#include <cstdio>

#include "platform/format.h"
#include "platform/page_buffer.h"
#include "session/file_context.h"
#include "stream/pes_packet.h"
#include "stream/sector.h"

namespace quillon {

namespace {

constexpr std::uint32_t kBlockRecords = 512;  // 1 MiB a read when listing many records

const char* kind_word(std::uint32_t t) {
  switch (t) {
    case sector_illegal:
      return " Illegal ";
    case sector_video:
      return " Video ";
    case sector_navigation:
      return " Navigations ";
    case sector_subpicture:
      return " Subpicture ";
    case sector_ac3:
      return " AC-3 Audio ";
    case sector_dts:
      return " DTS Audio ";
    case sector_sdds:
      return " SDDS Audio ";
    case sector_pcm:
      return " PCM Audio ";
    default:
      return "";
  }
}

// The kind of a record for scripts: one lower-case identifier each.
const char* kind_name(std::uint32_t t) {
  switch (t) {
    case sector_video:
      return "video";
    case sector_navigation:
      return "navigation";
    case sector_subpicture:
      return "subpicture";
    case sector_ac3:
      return "ac3";
    case sector_dts:
      return "dts";
    case sector_sdds:
      return "sdds";
    case sector_pcm:
      return "lpcm";
    case sector_mpeg_audio:
      return "mpeg_audio";
    case sector_padding:
      return "padding";
    default:
      return "illegal";
  }
}

}  // namespace

namespace {

// The listing formats hundreds of thousands of lines a second, so its numbers
// are written by hand; they print exactly as "%06llu" and "%llu".
class LineBuffer {
 public:
  void text(std::string_view t) {
    for (char c : t) put(c);
  }
  // "%06llu": record numbers are 64-bit, so a file of any size lists them whole.
  void zero_padded6(std::uint64_t n) {
    char digits[20];
    int k = 0;
    std::uint64_t u = n;
    do {
      digits[k++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    for (int pad = k; pad < 6; ++pad) put('0');
    while (k) put(digits[--k]);
  }
  void unsigned64(std::uint64_t u) {
    char digits[20];
    int k = 0;
    do {
      digits[k++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    while (k) put(digits[--k]);
  }
  void three_digits(std::uint32_t n) {  // "%03ld" of 0..511
    put(static_cast<char>('0' + n / 100 % 10));
    put(static_cast<char>('0' + n / 10 % 10));
    put(static_cast<char>('0' + n % 10));
  }
  std::string_view view() const { return std::string_view(buf_, len_); }

 private:
  void put(char c) {
    if (len_ < sizeof buf_) buf_[len_++] = c;
  }
  // A JSON line of a record made of picture start codes lists some 500 of them.
  char buf_[16384];
  std::size_t len_ = 0;
};

}  // namespace

RecordFacts examine_record(StreamState& state, Bytes rec_and_next) {
  Bytes rec = rec_and_next.first(std::min<std::size_t>(rec_and_next.size(), kRecordSize));
  ByteReader r(rec);
  RecordFacts f;
  f.start_code = r.u32_at(0);
  if (f.start_code != kPackStartCode) return f;
  f.pack = true;
  f.type = get_sector_type(rec, state);
  f.stream_id = state.last_stream_id;
  if (f.type == sector_navigation) f.stream_id = 0xBF;
  if (f.type == sector_padding) f.stream_id = 0xBE;
  if (f.type == sector_video) f.picture = find_picture_header(rec_and_next);
  if (f.type == sector_video || (f.type >= sector_subpicture && f.type <= sector_mpeg_audio)) {
    f.pts = record_pts(rec);
    f.dts = record_dts(rec);
  }
  Bytes scr = r.bytes_at(4, 6);
  f.scr_base = scr_base(scr);
  f.scr_extension = scr_extension(scr);
  return f;
}

void list_one_record(Listing& out, StreamState& state, std::uint64_t n, Bytes rec_and_next) {
  RecordFacts f = examine_record(state, rec_and_next);
  LineBuffer line;
  line.zero_padded6(n);
  if (!f.pack) {
    std::string rest =
        format("Illegal pack_start_code %lx", static_cast<unsigned long>(f.start_code));
    line.text(rest);
    out.add_view(line.view());
    return;
  }
  if (f.type == sector_mpeg_audio) {
    line.text(" MPEG Audio channel ");
    line.unsigned64(f.stream_id & 0x1F);
    line.text(" Pack");
  } else {
    line.text(kind_word(f.type));
  }
  if (f.scr_extension > 300) out.add_view("****** SCR Clock Error on next, SCR remainder error!");
  // Clocks print whole and unsigned: a 33-bit value of 2^31 or more is no negative number.
  // A PTS of 0 shows as none, as it always has in this line; the JSON form tells them apart.
  line.text(" SCR ");
  line.unsigned64(f.scr_base);
  line.text(".");
  line.three_digits(f.scr_extension);
  if (f.pts.value_or(0) != 0) {
    line.text(" PTS ");
    line.unsigned64(*f.pts);
    if (f.dts.value_or(0) != 0) {
      line.text(" DTS ");
      line.unsigned64(*f.dts);
    }
  }
  out.add_view(line.view());
  const PictureInfo& pic = f.picture;
  if (pic.frame_number != -1 || pic.gop != -1) {
    std::string second;
    if (pic.frame_number != -1)
      second = format(" -> Video: Frame number %d Frame type %d", pic.frame_number, pic.frame_type);
    if (pic.gop != -1) second += " GOP";
    out.add_view(second);
  }
}

void list_one_record_json(Listing& out, StreamState& state, std::uint64_t n, Bytes rec_and_next) {
  RecordFacts f = examine_record(state, rec_and_next);
  // Every key and kind is a fixed identifier and every value a number, so
  // nothing here needs escaping; lines are written by hand at listing speed.
  LineBuffer line;
  line.text("{\"record\":");
  line.unsigned64(n);
  line.text(",\"kind\":\"");
  line.text(f.pack ? kind_name(f.type) : "illegal");
  line.text("\",\"stream_id\":");
  if (f.pack && f.type != sector_illegal)
    line.unsigned64(f.stream_id);
  else
    line.text("null");
  line.text(",\"scr\":");
  if (f.pack) {
    line.unsigned64(f.scr_base);
    line.text(",\"scr_ext\":");
    line.unsigned64(f.scr_extension);
  } else {
    line.text("null,\"scr_ext\":null");
  }
  // null only where the header has no time stamp: a PTS of 0 is a time like any other.
  line.text(",\"pts\":");
  if (f.pts)
    line.unsigned64(*f.pts);
  else
    line.text("null");
  line.text(",\"dts\":");
  if (f.dts)
    line.unsigned64(*f.dts);
  else
    line.text("null");
  // Every picture the record starts (a record of a low-rate stream starts
  // several), and whether a GOP header is anywhere in it.
  line.text(",\"pictures\":[");
  bool gop = false;
  if (f.type == sector_video) {
    const char* comma = "";
    gop = find_pictures(rec_and_next, [&](const PictureInfo& p) {
      line.text(comma);
      line.text("{\"frame\":");
      line.unsigned64(static_cast<std::uint64_t>(p.frame_number));
      line.text(",\"type\":");
      line.unsigned64(static_cast<std::uint64_t>(p.frame_type));
      line.text("}");
      comma = ",";
    });
  }
  line.text("],\"gop\":");
  line.text(gop ? "true" : "false");
  line.text("}");
  out.add_view(line.view());
}

namespace {

// The file ended before the records it had: another program cut it, after it
// was opened or while it was read. Said as the extraction says it.
void report_shorter(Session& s, std::uint64_t ends_at) {
  s.shell.message_box(
      format("%s became shorter while it was read: it ends in record %llu, at offset %llu; the "
             "listing stops there",
             s.app.file.path.c_str(), static_cast<unsigned long long>(ends_at / kRecordSize),
             static_cast<unsigned long long>(ends_at)),
      "File system error!", MessageType::ok);
}

}  // namespace

bool list_stream_records(Session& s, std::uint64_t first, std::uint64_t last, RecordForm form) {
  FileContext& f = s.app.file;
  s.app.listing.clear();
  if (!f.is_open()) return true;
  std::uint64_t length = f.handle.length();
  // Whole records the file had when it was opened: fewer now means it was cut.
  std::uint64_t whole = std::min<std::uint64_t>(last, f.record_count);
  if (first < whole && length < whole * kRecordSize) {
    report_shorter(s, length);
    last = std::max<std::uint64_t>(first, length / kRecordSize);
  }
  // Records from first up to last - 1, no further than the record count, and
  // only those the file holds at least one byte of.
  std::uint64_t end = std::min<std::uint64_t>(last, f.record_count + 1);
  std::uint64_t have = (length + kRecordSize - 1) / kRecordSize;
  end = std::min(end, have);
  if (first >= end) return whole * kRecordSize <= length;
  std::uint32_t block =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlockRecords, end - first));
  PageBuffer buf((block + 1) * std::size_t{kRecordSize});
  for (std::uint64_t n = first; n < end;) {
    std::uint32_t count = static_cast<std::uint32_t>(std::min<std::uint64_t>(block, end - n));
    // One read for the block and the record after it (a video record looks into the next one).
    std::size_t want = (count + 1) * std::size_t{kRecordSize};
    std::uint64_t at_byte = n * kRecordSize;
    long long got = f.handle.read_at(at_byte, std::span<std::uint8_t>(buf.data(), want));
    if (got < 0) {
      s.shell.message_box(format("Can not read %s at offset %llu", f.path.c_str(),
                                 static_cast<unsigned long long>(at_byte)),
                          "File system error!", MessageType::ok);
      return false;
    }
    std::size_t g = static_cast<std::size_t>(got);
    // Less than the file held when the listing began: it is being cut. The
    // records it still gave are listed, nothing is made up past them.
    std::size_t expected = static_cast<std::size_t>(
        std::min<std::uint64_t>(count * std::size_t{kRecordSize}, length - at_byte));
    bool cut = g < expected;
    if (cut) count = static_cast<std::uint32_t>((g + kRecordSize - 1) / kRecordSize);
    std::fill(buf.data() + g, buf.data() + want, std::uint8_t{0});
    for (std::uint32_t i = 0; i < count; ++i) {
      // A record and its next one as far as the file has them: what lies beyond is no data.
      std::size_t at = std::size_t{i} * kRecordSize;
      Bytes pair(buf.data() + at, std::min(2 * std::size_t{kRecordSize}, g > at ? g - at : 0));
      if (!s.stream.encrypted_reported &&
          is_scrambled(pair.first(std::min<std::size_t>(pair.size(), kRecordSize)))) {
        s.stream.encrypted_reported = true;
        s.shell.message_box(kEncryptedVobs, kEncryptedCaption, MessageType::ok);
      }
      if (form == RecordForm::json)
        list_one_record_json(s.app.listing, s.stream, n + i, pair);
      else
        list_one_record(s.app.listing, s.stream, n + i, pair);
    }
    if (cut) {
      report_shorter(s, at_byte + g);
      return false;
    }
    n += count;
  }
  return whole * kRecordSize <= length;
}

}  // namespace quillon
