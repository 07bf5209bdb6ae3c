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

TableBytes read_tt_srpt(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 4);
}

}  // namespace

void view_tt_srpt(IfoContext& c, const IfoTable& t) {
  TableBytes tab = read_tt_srpt(c, t);
  Listing& l = c.listing;
  l.clear();
  if (!tab.fits(0, kHeader)) return view_table_cut(c, tab, "the table header", 0);
  Bytes b = tab.data();
  const int titles = get_be16(b, 0);
  l.add_linef("Number of Title Unit Serch Pointers TTUs in the VTS: %d", titles);
  l.add_linef("End byte address of PTT_SRPT table: %d", signed32(get_be32(b, 4)));
  for (int n = 1; n <= titles; ++n) {
    const std::size_t at = kHeader + kEntry * static_cast<std::size_t>(n - 1);
    if (!tab.fits(at, kEntry)) return view_table_cut(c, tab, format("title %d", n), at);
    Bytes e = b.subspan(at, kEntry);
    auto field = [&](Row r) { return field_number(e, kEntryRows[r]); };
    l.add_linef("    Title set %d: Title playback type: %x", n, field(kPlayback));
    l.add_linef("    Title set %d: Number of angles: %d", n, field(kAngles));
    l.add_linef("    Title set %d: Number of PTTs: %d", n, field(kParts));
    l.add_linef("    Title set %d: Parental ID field: %d", n, field(kParental));
    l.add_linef("    Title set %d: Title set number: %d", n, field(kTitleSet));
    l.add_linef("    Title set %d: VTS_TTN: %d", n, field(kTitleInSet));
    l.add_linef("    Title set %d: Title set starting sector number: %d", n,
                signed32(field(kTitleSetSa)));
  }
}

void disassemble_tt_srpt(IfoContext& c, const IfoTable& t) {
  TableBytes tab = read_tt_srpt(c, t);
  if (!tab.fits(0, kHeader)) return report_table_cut(c, kSection, tab, "vts_ttu_ns", 0);
  Bytes b = tab.data();
  const int titles = get_be16(b, 0);
  put_valuef(c, kSection, "vts_ttu_ns", "%d", titles);
  put_valuef(c, kSection, "vts_ptt_srpt_ea", "%d", signed32(get_be32(b, 4)));
  for (int n = 1; n <= titles; ++n) {
    const std::size_t at = kHeader + kEntry * static_cast<std::size_t>(n - 1);
    const Bytes e = at <= b.size() ? b.subspan(at, std::min(kEntry, b.size() - at)) : Bytes{};
    const FieldSection sec = entry_section(n);
    if (auto cut = disassemble_fields(c, sec, kEntryRows, e))
      return report_field_cut(c, sec, tab, *cut, at);
  }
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
