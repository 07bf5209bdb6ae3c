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

TableBytes atrt_bytes(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 4);
}

// The record of title set n as far as the table holds it.
Bytes record_bytes(const TableBytes& tab, std::size_t at) {
  Bytes b = tab.data();
  if (at > b.size()) return {};
  return b.subspan(at, std::min(kRecord, b.size() - at));
}

TitleSetAttributes record_of(Bytes b) {
  const ByteReader rec(b);
  TitleSetAttributes t;
  t.end_address = rec.u32_at(kHeadRows[0].offset);
  t.category = rec.u32_at(kHeadRows[1].offset);
  t.menu = read_domain_attributes(rec, kMenuVideo, kMenuStreams, kMenuStreams);
  t.titles = read_domain_attributes(rec, kVideo, kAudioStreams, kSubpStreams);
  return t;
}

// The rows' values from a record of the struct: each row's offset names its member.
class RecordFields final : public FieldSource {
 public:
  explicit RecordFields(const HeldTitleSetAttributes& r) : r_(r.record), held_(r.held) {}
  std::size_t held() const override { return held_; }
  FieldValue value(const FieldRow& row, std::size_t entry) const override {
    switch (row.offset) {
      case 0:
        return FieldValue::of(r_.end_address);
      case 4:
        return FieldValue::of(r_.category);
      default:
        break;
    }
    // The two domains' attributes lie as in a VTSI_MAT, the titles' 256 bytes after the menus'.
    std::optional<FieldValue> v;
    if (row.offset >= kVideo)
      v = domain_field_value(row.offset - kVideo, r_.titles, entry);
    else if (row.offset >= kMenuVideo)
      v = domain_field_value(row.offset - kMenuVideo, r_.menu, entry);
    return v.value_or(FieldValue{});
  }

 private:
  const TitleSetAttributes& r_;
  std::size_t held_;
};

std::string too_many_text(const IfoTable& t, const VtsAtrt& a) {
  return format(
      "%s: %d start addresses, more than the %zu records the table can hold; title sets from %zu "
      "on are not followed",
      t.prefix, a.title_sets, a.followed, a.followed + 1);
}

// One line of a count beyond its table's room.
void room_line(Listing& l, int count, int room, const char* what) {
  if (count > room) l.add_linef("      VTS_ATRT has attributes for %d %s only", room, what);
}

void view_record(Listing& l, const TitleSetAttributes& r) {
  const DomainAttributes& m = r.menu;
  const DomainAttributes& v = r.titles;
  l.add_linef("    VTS Attribute end byte address %d", signed32(r.end_address));
  l.add_linef("    VTS_CAT Application type %d", signed32(r.category));
  l.add_linef("    Attributes of VTSM_VOBS: %x%x", m.video >> 8, m.video & 0xff);
  l.add_linef("    Number of audio streams in VTSM_VOBS: %d", m.audio_count);
  for (std::size_t j = 1; j <= m.audio.size(); ++j)
    l.add_linef("      Audio %zu attributes: %x", j, m.audio[j - 1][0]);
  room_line(l, m.audio_count, kMenuStreams, "menu audio stream");
  l.add_linef("    Number of subpicture streams: %d", m.subpicture_count);
  for (std::size_t j = 1; j <= m.subpictures.size(); ++j)
    l.add_linef("      Subpicture stream %zu attributes: %x", j, m.subpictures[j - 1][0]);
  room_line(l, m.subpicture_count, kMenuStreams, "menu subpicture stream");
  l.add_linef("    Video attributes of VTSTT_VOBS: %x%x", v.video >> 8, v.video & 0xff);
  l.add_linef("    Number of audio streams in VTSTT_VOBS: %d", v.audio_count);
  for (std::size_t j = 1; j <= v.audio.size(); ++j)
    l.add_line(format("      Audio %zu attributes: ", j) + hex_bytes_text(v.audio[j - 1], false));
  room_line(l, v.audio_count, kAudioStreams, "audio streams");
  l.add_linef("    Number of subpicture streams in VTSTT_VOBS: %d", v.subpicture_count);
  for (std::size_t j = 1; j <= v.subpictures.size(); ++j)
    l.add_linef("      Subpicture stream %zu attributes: %x", j, v.subpictures[j - 1][0]);
  room_line(l, v.subpicture_count, kSubpStreams, "subpicture streams");
}

}  // namespace

std::size_t vts_atrt_start_offset(std::size_t n) {
  return kHeader + 4 * (n - 1);
}

VtsAtrt read_vts_atrt(const TableBytes& table) {
  VtsAtrt a;
  if (!table.fits(0, kHeader)) return a;
  const ByteReader r(table.data());
  a.header_held = true;
  a.title_sets = r.u16_at(0);
  a.end_address = r.u32_at(4);
  a.followed = std::min<std::size_t>(a.title_sets, table.size() / kRecord + 1);
  for (std::size_t n = 1; n <= a.followed; ++n) {
    const std::size_t sp = vts_atrt_start_offset(n);
    if (!table.fits(sp, 4)) {
      if (a.cut == TitleSetCut::none) {
        a.cut = TitleSetCut::start_address;
        a.cut_at = sp;
      }
      break;
    }
    const std::uint32_t at = r.u32_at(sp);
    const Bytes rec = record_bytes(table, at);
    const HeldTitleSetAttributes& held =
        a.held_records.emplace_back(HeldTitleSetAttributes{at, record_of(rec), rec.size()});
    // The view's walk ends at the first record cut.
    if (a.cut != TitleSetCut::none) continue;
    a.starts.push_back(at);
    if (held.held < kRecord) {
      a.cut = TitleSetCut::record;
      a.cut_at = at;
      continue;
    }
    a.records.push_back(held.record);
  }
  if (a.cut == TitleSetCut::none && a.followed < a.title_sets) a.cut = TitleSetCut::too_many;
  return a;
}

VtsAtrt read_vts_atrt(const ByteSource& file, std::uint32_t start_sector) {
  return read_vts_atrt(read_table(file, start_sector, kHeader, 4));
}

void view_vts_atrt(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = atrt_bytes(c, t);
  const VtsAtrt a = read_vts_atrt(tab);
  Listing& l = c.listing;
  l.clear();
  if (!a.header_held) return view_table_cut(c, tab, "the table header", 0);
  l.add_linef("Number of Video Title Sets: %d", a.title_sets);
  l.add_linef("End byte address of VTS_ATR table: %d", signed32(a.end_address));
  for (std::size_t n = 1; n <= a.starts.size(); ++n) {
    l.add_linef("  VTS %zu Attribute start byte address %d", n, signed32(a.starts[n - 1]));
    if (n <= a.records.size()) view_record(l, a.records[n - 1]);
  }
  const std::size_t n = a.starts.size() + (a.cut == TitleSetCut::start_address ? 1 : 0);
  switch (a.cut) {
    case TitleSetCut::none:
      break;
    case TitleSetCut::start_address:
      return view_table_cut(c, tab, format("the start address of title set %zu", n), a.cut_at);
    case TitleSetCut::record:
      return view_table_cut(c, tab, format("the record of title set %zu", n), a.cut_at);
    case TitleSetCut::too_many:
      return view_cut_line(c, too_many_text(t, a));
  }
}

void disassemble_vts_atrt(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = atrt_bytes(c, t);
  const VtsAtrt a = read_vts_atrt(tab);
  if (!a.header_held) return report_table_cut(c, kSection, tab, "vts_ns", 0);
  put_valuef(c, kSection, "vts_ns", "%d", a.title_sets);
  put_valuef(c, kSection, "vts_atrt_ea", "%d", signed32(a.end_address));
  // A record the table cuts is written as far as its keys go: they take
  // less than the whole record.
  for (std::size_t n = 1; n <= a.followed; ++n) {
    const FieldSection sec = record_section(static_cast<int>(n));
    const std::string sa_key = format("vts_atrt_srp%03zu_vts_atr_sa", n);
    if (n > a.held_records.size())
      return report_table_cut(c, kSection, tab, sa_key, vts_atrt_start_offset(n));
    const HeldTitleSetAttributes& r = a.held_records[n - 1];
    put_valuef(c, kSection, sa_key, "%d", signed32(r.start));
    const RecordFields fields(r);
    if (auto cut = disassemble_fields(c, sec, kHeadRows, fields))
      return report_field_cut(c, sec, tab, *cut, r.start);
    if (auto cut = disassemble_fields(c, sec, kAttrRows, fields))
      return report_field_cut(c, sec, tab, *cut, r.start);
  }
  // Also after a record cut that no key reached: the title sets not followed are left out.
  if (a.followed < a.title_sets) report_cut_table(c, too_many_text(t, a));
}

void report_vts_atrt(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = atrt_bytes(c, t);
  const VtsAtrt a = read_vts_atrt(tab);
  if (!a.header_held) return report_table_cut(c, kSection, tab, "vts_ns", 0);
  // Each record lies where its pointer says, so each is looked at; names are built
  // only for what is said.
  for (std::size_t n = 1; n <= a.followed; ++n) {
    if (n > a.held_records.size())
      return report_table_cut(c, kSection, tab, format("vts_atrt_srp%03zu_vts_atr_sa", n),
                              vts_atrt_start_offset(n));
    const HeldTitleSetAttributes& r = a.held_records[n - 1];
    const RecordFields fields(r);
    auto cut = field_cut(kHeadRows, fields);
    if (!cut) cut = field_cut(kAttrRows, fields);
    if (cut) return report_field_cut(c, record_section(static_cast<int>(n)), tab, *cut, r.start);
  }
  // Also after a record cut that no key reached: the title sets not followed are left out.
  if (a.followed < a.title_sets) report_cut_table(c, too_many_text(t, a));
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
    SpanWriter(r).put_u32(kHeadRows[0].offset, kRecord - 1);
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
