#include "ifo/tt_srpt.h"

#include <algorithm>
#include <array>

#include "ifo/field_rows.h"
#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
#include "ifo/table_writer.h"
#include "platform/format.h"

namespace quillon {

namespace {

constexpr const char* kSection = "vmg_ptt_srpt";
constexpr const char* kCaption = "Statement missing in vmg_ptt_srpt!";
constexpr std::size_t kHeader = 8;
constexpr std::size_t kEntry = 12;
// The title count is a 16-bit field.
constexpr std::uint32_t kMaxTitles = 0xffff;

constexpr FieldForm dec = FieldForm::decimal;

// One title's entry; the record number is the title's.
constexpr FieldRow kEntryRows[] = {
    {.offset = 0, .width = 1, .key = "tt_pb_ty%02d", .form = FieldForm::hex_bytes_x},
    {.offset = 1, .width = 1, .key = "tt_agl_ns%02d", .form = dec},
    {.offset = 2, .width = 2, .key = "tt_ptt_ns%02d", .form = dec},
    {.offset = 4, .width = 2, .key = "tt_ptl_id_fld%02d", .form = dec},
    {.offset = 6, .width = 1, .key = "vtsn%02d", .form = dec},
    {.offset = 7, .width = 1, .key = "vts_ttn%02d", .form = dec},
    {.offset = 8, .width = 4, .key = "vts_sa%02d", .form = dec},
};
enum Row { kPlayback, kAngles, kParts, kParental, kTitleSet, kTitleInSet, kTitleSetSa };

FieldSection entry_section(int title) {
  return {.name = kSection, .missing_caption = kCaption, .record = title};
}

TableBytes tt_srpt_bytes(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 4);
}

// An entry from its bytes; a field they cut reads as 0.
TitleSearchEntry entry_of(Bytes e) {
  auto field = [&](Row row) { return field_number(e, kEntryRows[row]); };
  return {.playback_type = static_cast<std::uint8_t>(field(kPlayback)),
          .angles = static_cast<std::uint8_t>(field(kAngles)),
          .parts = static_cast<std::uint16_t>(field(kParts)),
          .parental = static_cast<std::uint16_t>(field(kParental)),
          .title_set = static_cast<std::uint8_t>(field(kTitleSet)),
          .title_in_set = static_cast<std::uint8_t>(field(kTitleInSet)),
          .title_set_sa = field(kTitleSetSa)};
}

// The rows' values from an entry of the struct, of which the table holds held bytes.
class EntryFields final : public FieldSource {
 public:
  EntryFields(const TitleSearchEntry& e, std::size_t held) : e_(e), held_(held) {}
  std::size_t held() const override { return held_; }
  FieldValue value(const FieldRow& row, std::size_t) const override {
    // Each row's offset names its member.
    switch (row.offset) {
      case kEntryRows[kPlayback].offset:
        return FieldValue::of(e_.playback_type);
      case kEntryRows[kAngles].offset:
        return FieldValue::of(e_.angles);
      case kEntryRows[kParts].offset:
        return FieldValue::of(e_.parts);
      case kEntryRows[kParental].offset:
        return FieldValue::of(e_.parental);
      case kEntryRows[kTitleSet].offset:
        return FieldValue::of(e_.title_set);
      case kEntryRows[kTitleInSet].offset:
        return FieldValue::of(e_.title_in_set);
      case kEntryRows[kTitleSetSa].offset:
        return FieldValue::of(e_.title_set_sa);
      default:
        return {};
    }
  }

 private:
  const TitleSearchEntry& e_;
  std::size_t held_;
};

// The fields of title n's entry (from 1) as the struct holds them.
EntryFields entry_fields(const TtSrpt& tt, std::size_t n) {
  if (n <= tt.entries.size()) return {tt.entries[n - 1], kEntry};
  return {tt.partial, tt.partial_held};
}

}  // namespace

std::size_t tt_srpt_entry_offset(std::size_t n) {
  return kHeader + kEntry * (n - 1);
}

TtSrpt read_tt_srpt(const TableBytes& table) {
  TtSrpt t;
  if (!table.fits(0, kHeader)) return t;
  const ByteReader r(table.data());
  t.header_held = true;
  t.titles = r.u16_at(0);
  t.end_address = r.u32_at(4);
  for (std::size_t n = 1; n <= t.titles; ++n) {
    const std::size_t at = tt_srpt_entry_offset(n);
    if (!table.fits(at, kEntry)) {
      const Bytes b = table.data();
      t.partial_held = at <= b.size() ? b.size() - at : 0;
      t.partial = entry_of(r.bytes_at(at, t.partial_held));
      break;
    }
    t.entries.push_back(entry_of(r.bytes_at(at, kEntry)));
  }
  return t;
}

TtSrpt read_tt_srpt(const ByteSource& file, std::uint32_t start_sector) {
  return read_tt_srpt(read_table(file, start_sector, kHeader, 4));
}

void view_tt_srpt(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = tt_srpt_bytes(c, t);
  const TtSrpt tt = read_tt_srpt(tab);
  Listing& l = c.listing;
  l.clear();
  if (!tt.header_held) return view_table_cut(c, tab, "the table header", 0);
  l.add_linef("Number of Title Unit Serch Pointers TTUs in the VTS: %d", tt.titles);
  l.add_linef("End byte address of PTT_SRPT table: %d", signed32(tt.end_address));
  int n = 0;
  for (const TitleSearchEntry& e : tt.entries) {
    ++n;
    l.add_linef("    Title set %d: Title playback type: %x", n, e.playback_type);
    l.add_linef("    Title set %d: Number of angles: %d", n, e.angles);
    l.add_linef("    Title set %d: Number of PTTs: %d", n, e.parts);
    l.add_linef("    Title set %d: Parental ID field: %d", n, e.parental);
    l.add_linef("    Title set %d: Title set number: %d", n, e.title_set);
    l.add_linef("    Title set %d: VTS_TTN: %d", n, e.title_in_set);
    l.add_linef("    Title set %d: Title set starting sector number: %d", n,
                signed32(e.title_set_sa));
  }
  if (tt.cut())
    view_table_cut(c, tab, format("title %d", n + 1), tt_srpt_entry_offset(tt.entries.size() + 1));
}

void disassemble_tt_srpt(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = tt_srpt_bytes(c, t);
  const TtSrpt tt = read_tt_srpt(tab);
  if (!tt.header_held) return report_table_cut(c, kSection, tab, "vts_ttu_ns", 0);
  put_valuef(c, kSection, "vts_ttu_ns", "%d", tt.titles);
  put_valuef(c, kSection, "vts_ptt_srpt_ea", "%d", signed32(tt.end_address));
  // The entries the table holds whole, then the one it cuts, as far as it goes.
  const std::size_t walked = tt.entries.size() + (tt.cut() ? 1 : 0);
  for (std::size_t n = 1; n <= walked; ++n) {
    const FieldSection sec = entry_section(static_cast<int>(n));
    if (auto cut = disassemble_fields(c, sec, kEntryRows, entry_fields(tt, n)))
      return report_field_cut(c, sec, tab, *cut, tt_srpt_entry_offset(n));
  }
}

void report_tt_srpt(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = tt_srpt_bytes(c, t);
  const TtSrpt tt = read_tt_srpt(tab);
  if (!tt.header_held) return report_table_cut(c, kSection, tab, "vts_ttu_ns", 0);
  if (!tt.cut()) return;
  // Only the entry the table cuts can hold a field beyond it.
  const std::size_t n = tt.entries.size() + 1;
  if (auto cut = field_cut(kEntryRows, entry_fields(tt, n)))
    report_field_cut(c, entry_section(static_cast<int>(n)), tab, *cut, tt_srpt_entry_offset(n));
}

void assemble_tt_srpt(IfoContext& c, const IfoTable&) {
  std::vector<std::uint8_t>& table = c.ifo.tt_srpt.assembled;
  table.clear();
  if (!has_section(c, kSection)) return;
  auto count = read_table_count(c, kSection, "vts_ttu_ns", kCaption, kMaxTitles);
  if (!count || *count == 0) return;

  // The first missing key ends the table; the title it belongs to is kept
  // when its first key was there, so the count always matches the entries.
  ByteWriter out;
  out.zeros(kHeader);
  std::uint32_t titles = 0;
  bool ended = false;
  for (std::uint32_t n = 1; n <= *count && !ended; ++n) {
    std::array<std::uint8_t, kEntry> entry{};
    const FieldSection sec = entry_section(static_cast<int>(n));
    bool begun = false;
    for (const FieldRow& row : kEntryRows) {
      const std::string key = field_key(sec, row, 0);
      auto value = lookup_value(c, kSection, key);
      if (!value) {
        report_missing(c, kSection, key, kCaption);
        ended = true;
        break;
      }
      begun = true;
      if (!value_is_well_formed(row.read_as, *value)) {
        report_bad_value(c, kSection, key, *value);
        continue;
      }
      store_field(entry, row, *value);
    }
    if (!begun) break;
    out.bytes(entry);
    ++titles;
  }
  if (titles == 0) return;
  out.put_u16(0, static_cast<std::uint16_t>(titles));
  out.put_u32(4, static_cast<std::uint32_t>(out.size() - 1));
  table = std::move(out.data());
}

TableSize size_tt_srpt(IfoContext& c, const IfoTable&) {
  return table_size(static_cast<std::uint32_t>(c.ifo.tt_srpt.assembled.size()));
}

void write_tt_srpt(IfoContext& c, const IfoTable&, ByteWriter& out) {
  write_table(out, c.ifo.tt_srpt.assembled);
  c.ifo.tt_srpt.assembled.clear();
}

}  // namespace quillon
