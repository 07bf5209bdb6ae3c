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
    {.offset = 0, .width = 2, .key = "ptl_mai_srp%02d_cty_cd", .form = FieldForm::code},
    {.offset = 4, .width = 2, .key = "ptl_mai_srp%02d_ptl_mai_sa", .form = dec},
};

TableBytes mait_bytes(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 4);
}

// A search pointer from its bytes; a field they cut reads as 0.
ParentalCountry pointer_of(Bytes p) {
  const ByteReader r(p);
  return {.code = {r.u8_at(0), p.size() >= 2 ? r.u8_at(1) : std::uint8_t{0}},
          .mai_sa = r.u16_at(kPointerRows[1].offset)};
}

// The header rows' values from the struct: each row's offset names its member.
class HeaderFields final : public FieldSource {
 public:
  explicit HeaderFields(const PtlMait& m) : m_(m) {}
  std::size_t held() const override { return m_.held; }
  FieldValue value(const FieldRow& row, std::size_t) const override {
    switch (row.offset) {
      case kHeaderRows[0].offset:
        return FieldValue::of(m_.countries);
      case kHeaderRows[1].offset:
        return FieldValue::of(m_.title_sets);
      case kHeaderRows[2].offset:
        return FieldValue::of(m_.end_address);
      default:
        return {};
    }
  }

 private:
  const PtlMait& m_;
};

// The same for a search pointer, of which the table holds held bytes.
class PointerFields final : public FieldSource {
 public:
  PointerFields(const ParentalCountry& p, std::size_t held) : p_(p), held_(held) {}
  std::size_t held() const override { return held_; }
  FieldValue value(const FieldRow& row, std::size_t) const override {
    switch (row.offset) {
      case kPointerRows[0].offset:
        return FieldValue::of(Bytes(p_.code));
      case kPointerRows[1].offset:
        return FieldValue::of(p_.mai_sa);
      default:
        return {};
    }
  }

 private:
  const ParentalCountry& p_;
  std::size_t held_;
};

// Country n's pointer (from 1) as the struct holds it; one beyond the table holds nothing.
PointerFields pointer_fields(const PtlMait& m, std::size_t n) {
  static const ParentalCountry kNone;
  if (n <= m.entries.size()) return {m.entries[n - 1], kPointer};
  if (n == m.entries.size() + 1) return {m.partial, m.partial_held};
  return {kNone, 0};
}

}  // namespace

std::size_t ptl_mait_pointer_offset(std::size_t n) {
  return kHeader + kPointer * (n - 1);
}

PtlMait read_ptl_mait(const TableBytes& table) {
  PtlMait m;
  const ByteReader r(table.data());
  m.held = table.size();
  m.countries = r.u16_at(kHeaderRows[0].offset);
  m.title_sets = r.u16_at(kHeaderRows[1].offset);
  m.end_address = r.u32_at(kHeaderRows[2].offset);
  if (!table.fits(0, kHeader)) return m;
  m.header_held = true;
  for (std::size_t n = 1; n <= m.countries; ++n) {
    const std::size_t at = ptl_mait_pointer_offset(n);
    if (!table.fits(at, kPointer)) {
      m.partial_held = at <= table.size() ? table.size() - at : 0;
      m.partial = pointer_of(r.bytes_at(at, m.partial_held));
      break;
    }
    m.entries.push_back(pointer_of(r.bytes_at(at, kPointer)));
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
  if (auto cut = disassemble_fields(c, head, kHeaderRows, HeaderFields(m)))
    return report_field_cut(c, head, tab, *cut, 0);
  // The keys take less than a whole pointer: the walk goes on until one is beyond the bytes.
  for (std::size_t n = 1; n <= m.countries; ++n) {
    const FieldSection sec{.name = kSection, .missing_caption = {}, .record = static_cast<int>(n)};
    if (auto cut = disassemble_fields(c, sec, kPointerRows, pointer_fields(m, n)))
      return report_field_cut(c, sec, tab, *cut, ptl_mait_pointer_offset(n));
  }
}

void report_ptl_mait(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = mait_bytes(c, t);
  const PtlMait m = read_ptl_mait(tab);
  const FieldSection head{.name = kSection, .missing_caption = {}};
  if (auto cut = field_cut(kHeaderRows, HeaderFields(m)))
    return report_field_cut(c, head, tab, *cut, 0);
  // The pointers held whole have every field; the walk starts at the first the table cuts.
  for (std::size_t n = m.entries.size() + 1; n <= m.countries; ++n)
    if (auto cut = field_cut(kPointerRows, pointer_fields(m, n))) {
      const FieldSection sec{
          .name = kSection, .missing_caption = {}, .record = static_cast<int>(n)};
      return report_field_cut(c, sec, tab, *cut, ptl_mait_pointer_offset(n));
    }
}

}  // namespace quillon
