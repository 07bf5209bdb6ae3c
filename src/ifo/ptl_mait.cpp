#include "ifo/ptl_mait.h"

#include <algorithm>
#include <string>

#include "ifo/field_rows.h"
#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
#include "ifo/values.h"
#include "platform/format.h"

namespace quillon {

namespace {

constexpr const char* kSection = "ptl_mait";
constexpr std::size_t kHeader = 8;
constexpr std::size_t kPointer = 8;

constexpr FieldForm dec = FieldForm::decimal;

constexpr FieldRow kHeaderRows[] = {
    {.offset = 0, .width = 2, .key = "cty_ns", .form = dec},
    {.offset = 2, .width = 2, .key = "vts_ns", .form = dec},
    {.offset = 4, .width = 4, .key = "ptl_maait_ea", .form = dec},
};
// One country's search pointer; the record number is the country's.
constexpr FieldRow kPointerRows[] = {
    {.offset = 0, .width = 2, .key = "ptl_mai_srp%02d_cty_cd", .form = FieldForm::text},
    {.offset = 4, .width = 2, .key = "ptl_mai_srp%02d_ptl_mai_sa", .form = dec},
};

TableBytes mait_bytes(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 4);
}

}  // namespace

std::size_t ptl_mait_pointer_offset(std::size_t n) {
  return kHeader + kPointer * (n - 1);
}

PtlMait read_ptl_mait(const TableBytes& table) {
  PtlMait m;
  if (!table.fits(0, kHeader)) return m;
  const ByteReader r(table.data());
  m.header_held = true;
  m.countries = r.u16_at(kHeaderRows[0].offset);
  m.title_sets = r.u16_at(kHeaderRows[1].offset);
  m.end_address = r.u32_at(kHeaderRows[2].offset);
  for (std::size_t n = 1; n <= m.countries; ++n) {
    const std::size_t at = ptl_mait_pointer_offset(n);
    if (!table.fits(at, kPointer)) break;
    ParentalCountry& e = m.entries.emplace_back();
    e.code = {r.u8_at(at), r.u8_at(at + 1)};
    e.mai_sa = r.u16_at(at + kPointerRows[1].offset);
  }
  return m;
}

PtlMait read_ptl_mait(const ByteSource& file, std::uint32_t start_sector) {
  return read_ptl_mait(read_table(file, start_sector, kHeader, 4));
}

void view_ptl_mait(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = mait_bytes(c, t);
  const PtlMait m = read_ptl_mait(tab);
  Listing& l = c.listing;
  l.clear();
  if (!m.header_held) return view_table_cut(c, tab, "the table header", 0);
  l.add_linef("Number of Countries: %d", m.countries);
  l.add_linef("Number of Video Title Sets: %d", m.title_sets);
  l.add_linef("End byte address of PTL_MAIT table: %d", signed32(m.end_address));
  std::size_t n = 0;
  for (const ParentalCountry& e : m.entries) {
    ++n;
    l.add_linef("  Country Code of %zu: %s", n, code_value(e.code).c_str());
    l.add_linef("  Start byte address of PTL_MAI of %zu: %d", n, e.mai_sa);
  }
  if (m.cut())
    view_table_cut(c, tab, format("the search pointer of country %zu", n + 1),
                   ptl_mait_pointer_offset(n + 1));
}

void disassemble_ptl_mait(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = mait_bytes(c, t);
  const PtlMait m = read_ptl_mait(tab);
  const FieldSection head{.name = kSection, .missing_caption = {}};
  if (auto cut = disassemble_fields(c, head, kHeaderRows, tab.data()))
    return report_field_cut(c, head, tab, *cut, 0);
  // The keys take less than a whole pointer: the walk goes on until one is beyond the bytes.
  Bytes b = tab.data();
  for (std::size_t n = 1; n <= m.countries; ++n) {
    const std::size_t at = ptl_mait_pointer_offset(n);
    const FieldSection sec{.name = kSection, .missing_caption = {}, .record = static_cast<int>(n)};
    Bytes p = at <= b.size() ? b.subspan(at, std::min(kPointer, b.size() - at)) : Bytes{};
    if (auto cut = disassemble_fields(c, sec, kPointerRows, p))
      return report_field_cut(c, sec, tab, *cut, at);
  }
}

void report_ptl_mait(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = mait_bytes(c, t);
  const PtlMait m = read_ptl_mait(tab);
  const FieldSection head{.name = kSection, .missing_caption = {}};
  if (auto cut = field_cut(kHeaderRows, tab.data())) return report_field_cut(c, head, tab, *cut, 0);
  // The pointers held whole have every field; the walk starts at the first the table cuts.
  Bytes b = tab.data();
  for (std::size_t n = m.entries.size() + 1; n <= m.countries; ++n) {
    const std::size_t at = ptl_mait_pointer_offset(n);
    Bytes p = at <= b.size() ? b.subspan(at, std::min(kPointer, b.size() - at)) : Bytes{};
    if (auto cut = field_cut(kPointerRows, p)) {
      const FieldSection sec{
          .name = kSection, .missing_caption = {}, .record = static_cast<int>(n)};
      return report_field_cut(c, sec, tab, *cut, at);
    }
  }
}

}  // namespace quillon
