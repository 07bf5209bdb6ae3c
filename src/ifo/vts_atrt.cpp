#include "ifo/vts_atrt.h"

#include <algorithm>
#include <array>
#include <string>

#include "ifo/field_rows.h"
#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
#include "ifo/table_writer.h"
#include "platform/format.h"

namespace quillon {

namespace {

constexpr const char* kSection = "vts_atrt";
constexpr const char* kCaption = "Statement missing in vts_atrt!";
constexpr std::size_t kHeader = 8;
constexpr std::size_t kRecord = 776;
constexpr std::uint32_t kMaxTitleSets = 0xffff;

// Offsets in a record: its end address and category, then the attributes
// laid out as bytes 256-1023 of a VTSI_MAT.
constexpr std::uint32_t kAttr = 8;
constexpr std::uint32_t kMenuVideo = kAttr + 0;
constexpr std::uint32_t kMenuAudioCount = kAttr + 3;
constexpr std::uint32_t kMenuAudio = kAttr + 4;
constexpr std::uint32_t kMenuSubpCount = kAttr + 85;
constexpr std::uint32_t kMenuSubp = kAttr + 86;
constexpr std::uint32_t kVideo = kAttr + 256;
constexpr std::uint32_t kAudioCount = kAttr + 259;
constexpr std::uint32_t kAudio = kAttr + 260;
constexpr std::uint32_t kSubpCount = kAttr + 341;
constexpr std::uint32_t kSubp = kAttr + 342;
// The menus have room for one audio and one sub-picture stream, the titles
// for 8 and 32.
constexpr std::uint16_t kMenuStreams = 1;
constexpr std::uint16_t kAudioStreams = 8;
constexpr std::uint16_t kSubpStreams = 32;

constexpr FieldForm dec = FieldForm::decimal;
constexpr FieldForm hex = FieldForm::hex_bytes_x;

// The record number is the title set's. The category comes first: a missing
// one ends the list of title sets.
constexpr FieldRow kHeadRows[] = {
    {.offset = 0,
     .width = 4,
     .key = "vts_atrt_srp%03d_vts_atr_ea",
     .form = dec,
     .assembled = false},
    {.offset = 4, .width = 4, .key = "vts_atrt_srp%03d_vts_cat", .form = dec},
};
// A menu stream's key carries its whole entry (8 or 6 bytes): one byte of it
// alone would lose the rest on the way through the list file.
constexpr FieldRow kAttrRows[] = {
    {.offset = kMenuVideo, .width = 2, .key = "vts_atrt_srp%03d_vtsm_v_atr", .form = hex},
    {.offset = kMenuAudioCount, .width = 1, .key = "vts_atrt_srp%03d_vtsm_ast_ns", .form = dec},
    {.offset = kMenuAudio,
     .width = 8,
     .key = "vts_atrt_srp%03d_vtsm_ast_atr%02d",
     .form = hex,
     .repeat = {.max = kMenuStreams, .count_at = kMenuAudioCount, .count_width = 1},
     // Once the stream's first attribute byte alone ("x%02x").
     .short_width = 1},
    {.offset = kMenuSubpCount, .width = 1, .key = "vts_atrt_srp%03d_vtsm_spst_ns", .form = dec},
    {.offset = kMenuSubp,
     .width = 6,
     .key = "vts_atrt_srp%03d_vtsm_spst_atr%02d",
     .form = hex,
     .repeat = {.max = kMenuStreams, .count_at = kMenuSubpCount, .count_width = 1},
     // Once the stream's first attribute byte alone ("x%02x").
     .short_width = 1},
    {.offset = kVideo, .width = 2, .key = "vts_atrt_srp%03d_vts_v_atr", .form = hex},
    {.offset = kAudioCount, .width = 1, .key = "vts_atrt_srp%03d_vts_ast_ns", .form = dec},
    {.offset = kAudio,
     .width = 8,
     .key = "vts_atrt_srp%03d_vts_ast_atr%02d",
     .form = hex,
     .repeat = {.max = kAudioStreams, .count_at = kAudioCount, .count_width = 1}},
    {.offset = kSubpCount, .width = 1, .key = "vts_atrt_srp%03d_vts_spst_ns", .form = dec},
    {.offset = kSubp,
     .width = 6,
     .key = "vts_atrt_srp%03d_vts_spst_atr%02d",
     .form = hex,
     .repeat = {.max = kSubpStreams, .count_at = kSubpCount, .count_width = 1}},
};

FieldSection record_section(int title_set) {
  return {.name = kSection, .missing_caption = kCaption, .record = title_set};
}

TableBytes read_atrt(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 4);
}

// The record of title set n as far as the table holds it.
Bytes record_bytes(const TableBytes& tab, std::size_t at) {
  Bytes b = tab.data();
  if (at > b.size()) return {};
  return b.subspan(at, std::min(kRecord, b.size() - at));
}

// Records lie apart, so a table holds no more records than its bytes allow; more start
// addresses point at the same records again (a hostile table, which would cost the product of
// the two to show) and only as many as the table can hold are followed.
int records_followed(const TableBytes& tab, int sets) {
  return static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(sets), tab.size() / kRecord + 1));
}

std::string too_many_text(const IfoTable& t, int sets, int followed) {
  return format(
      "%s: %d start addresses, more than the %d records the table can hold; title sets from %d on "
      "are not followed",
      t.prefix, sets, followed, followed + 1);
}

// One line of a count beyond its table's room.
void room_line(Listing& l, int count, int room, const char* what) {
  if (count > room) l.add_linef("      VTS_ATRT has attributes for %d %s only", room, what);
}

// False when the record is cut, after the line saying where.
bool view_record(IfoContext& c, const TableBytes& tab, int n, std::size_t at) {
  Listing& l = c.listing;
  Bytes r = record_bytes(tab, at);
  if (r.size() < kRecord) {
    view_table_cut(c, tab, format("the record of title set %d", n), at);
    return false;
  }
  auto byte = [&](std::size_t off) { return static_cast<unsigned>(r[off]); };
  // Entry j (from 1) of a list of entries of the given width.
  auto entry = [](std::uint32_t first, std::size_t width, int j) {
    return first + width * static_cast<std::size_t>(j - 1);
  };
  l.add_linef("    VTS Attribute end byte address %d", signed32(get_be32(r, 0)));
  l.add_linef("    VTS_CAT Application type %d", signed32(get_be32(r, 4)));
  l.add_linef("    Attributes of VTSM_VOBS: %x%x", byte(kMenuVideo), byte(kMenuVideo + 1));
  const int menu_audio = r[kMenuAudioCount];
  l.add_linef("    Number of audio streams in VTSM_VOBS: %d", menu_audio);
  for (int j = 1; j <= std::min<int>(menu_audio, kMenuStreams); ++j)
    l.add_linef("      Audio %d attributes: %x", j, byte(entry(kMenuAudio, 8, j)));
  room_line(l, menu_audio, kMenuStreams, "menu audio stream");
  const int menu_subp = r[kMenuSubpCount];
  l.add_linef("    Number of subpicture streams: %d", menu_subp);
  for (int j = 1; j <= std::min<int>(menu_subp, kMenuStreams); ++j)
    l.add_linef("      Subpicture stream %d attributes: %x", j, byte(entry(kMenuSubp, 6, j)));
  room_line(l, menu_subp, kMenuStreams, "menu subpicture stream");
  l.add_linef("    Video attributes of VTSTT_VOBS: %x%x", byte(kVideo), byte(kVideo + 1));
  const int audio = r[kAudioCount];
  l.add_linef("    Number of audio streams in VTSTT_VOBS: %d", audio);
  for (int j = 1; j <= std::min<int>(audio, kAudioStreams); ++j)
    l.add_line(format("      Audio %d attributes: ", j) +
               hex_bytes_text(r.subspan(entry(kAudio, 8, j), 8), false));
  room_line(l, audio, kAudioStreams, "audio streams");
  const int subp = r[kSubpCount];
  l.add_linef("    Number of subpicture streams in VTSTT_VOBS: %d", subp);
  for (int j = 1; j <= std::min<int>(subp, kSubpStreams); ++j)
    l.add_linef("      Subpicture stream %d attributes: %x", j, byte(entry(kSubp, 6, j)));
  room_line(l, subp, kSubpStreams, "subpicture streams");
  return true;
}

}  // namespace

void view_vts_atrt(IfoContext& c, const IfoTable& t) {
  TableBytes tab = read_atrt(c, t);
  Listing& l = c.listing;
  l.clear();
  if (!tab.fits(0, kHeader)) return view_table_cut(c, tab, "the table header", 0);
  Bytes b = tab.data();
  const int sets = get_be16(b, 0);
  l.add_linef("Number of Video Title Sets: %d", sets);
  l.add_linef("End byte address of VTS_ATR table: %d", signed32(get_be32(b, 4)));
  const int followed = records_followed(tab, sets);
  for (int n = 1; n <= followed; ++n) {
    const std::size_t sp = kHeader + 4 * static_cast<std::size_t>(n - 1);
    if (!tab.fits(sp, 4))
      return view_table_cut(c, tab, format("the start address of title set %d", n), sp);
    const std::uint32_t at = get_be32(b, sp);
    l.add_linef("  VTS %d Attribute start byte address %d", n, signed32(at));
    if (!view_record(c, tab, n, at)) return;
  }
  if (followed < sets) view_cut_line(c, too_many_text(t, sets, followed));
}

void disassemble_vts_atrt(IfoContext& c, const IfoTable& t) {
  TableBytes tab = read_atrt(c, t);
  if (!tab.fits(0, kHeader)) return report_table_cut(c, kSection, tab, "vts_ns", 0);
  Bytes b = tab.data();
  const int sets = get_be16(b, 0);
  put_valuef(c, kSection, "vts_ns", "%d", sets);
  put_valuef(c, kSection, "vts_atrt_ea", "%d", signed32(get_be32(b, 4)));
  const int followed = records_followed(tab, sets);
  for (int n = 1; n <= followed; ++n) {
    const std::size_t sp = kHeader + 4 * static_cast<std::size_t>(n - 1);
    const FieldSection sec = record_section(n);
    const std::string sa_key = format("vts_atrt_srp%03d_vts_atr_sa", n);
    if (!tab.fits(sp, 4)) return report_table_cut(c, kSection, tab, sa_key, sp);
    const std::uint32_t at = get_be32(b, sp);
    put_valuef(c, kSection, sa_key, "%d", signed32(at));
    Bytes r = record_bytes(tab, at);
    if (auto cut = disassemble_fields(c, sec, kHeadRows, r))
      return report_field_cut(c, sec, tab, *cut, at);
    if (auto cut = disassemble_fields(c, sec, kAttrRows, r))
      return report_field_cut(c, sec, tab, *cut, at);
  }
  if (followed < sets) report_cut_table(c, too_many_text(t, sets, followed));
}

void assemble_vts_atrt(IfoContext& c, const IfoTable&) {
  std::vector<std::uint8_t>& table = c.ifo.vts_atrt.assembled;
  table.clear();
  if (!has_section(c, kSection)) return;
  auto count = read_table_count(c, kSection, "vts_ns", kCaption, kMaxTitleSets);
  if (!count || *count == 0) return;

  std::vector<std::array<std::uint8_t, kRecord>> records;
  for (std::uint32_t n = 1; n <= *count; ++n) {
    const FieldSection sec = record_section(static_cast<int>(n));
    const FieldRow& cat = kHeadRows[1];
    const std::string cat_key = field_key(sec, cat, 0);
    auto value = lookup_value(c, kSection, cat_key);
    // The list of title sets ends at the first without a category; the
    // count written is that of the records read.
    if (!value) break;
    std::array<std::uint8_t, kRecord>& r = records.emplace_back();
    r.fill(0);
    if (value_is_well_formed(cat.read_as, *value))
      store_field(r, cat, *value);
    else
      report_bad_value(c, kSection, cat_key, *value);
    assemble_fields(c, sec, kAttrRows, r);
    put_be32(r, 0, kRecord - 1);
  }
  if (records.empty()) return;

  const auto sets = static_cast<std::uint32_t>(records.size());
  ByteWriter out;
  out.u16(static_cast<std::uint16_t>(sets));
  out.u16(0);
  out.u32(static_cast<std::uint32_t>(kHeader + (4 + kRecord) * sets - 1));
  for (std::uint32_t i = 0; i < sets; ++i)
    out.u32(static_cast<std::uint32_t>(kHeader + 4 * sets + kRecord * i));
  for (const auto& r : records) out.bytes(r);
  table = std::move(out.data());
}

TableSize size_vts_atrt(IfoContext& c, const IfoTable&) {
  return table_size(static_cast<std::uint32_t>(c.ifo.vts_atrt.assembled.size()));
}

void write_vts_atrt(IfoContext& c, const IfoTable&, ByteWriter& out) {
  write_table(out, c.ifo.vts_atrt.assembled);
  c.ifo.vts_atrt.assembled.clear();
}

}  // namespace quillon
