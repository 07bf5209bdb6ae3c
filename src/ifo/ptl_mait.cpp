#include "ifo/ptl_mait.h"

#include <string>

#include "ifo/field_rows.h"
#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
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

// A country code character as it can stand in a line of text.
char code_char(std::uint8_t b) {
  return b >= 0x20 && b < 0x7f ? static_cast<char>(b) : '?';
}

TableBytes read_mait(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 4);
}

}  // namespace

void view_ptl_mait(IfoContext& c, const IfoTable& t) {
  TableBytes tab = read_mait(c, t);
  Listing& l = c.listing;
  l.clear();
  if (!tab.fits(0, kHeader)) return view_table_cut(c, tab, "the table header", 0);
  Bytes b = tab.data();
  const int countries = get_be16(b, 0);
  l.add_linef("Number of Countries: %d", countries);
  l.add_linef("Number of Video Title Sets: %d", get_be16(b, 2));
  l.add_linef("End byte address of PTL_MAIT table: %d", signed32(get_be32(b, 4)));
  for (int n = 1; n <= countries; ++n) {
    const std::size_t at = kHeader + kPointer * static_cast<std::size_t>(n - 1);
    if (!tab.fits(at, kPointer))
      return view_table_cut(c, tab, format("the search pointer of country %d", n), at);
    l.add_linef("  Country Code of %d: %c%c", n, code_char(b[at]), code_char(b[at + 1]));
    l.add_linef("  Start byte address of PTL_MAI of %d: %d", n, get_be16(b, at + 4));
  }
}

void disassemble_ptl_mait(IfoContext& c, const IfoTable& t) {
  TableBytes tab = read_mait(c, t);
  const FieldSection head{.name = kSection, .missing_caption = {}};
  if (auto cut = disassemble_fields(c, head, kHeaderRows, tab.data()))
    return report_field_cut(c, head, tab, *cut, 0);
  Bytes b = tab.data();
  const int countries = get_be16(b, 0);
  for (int n = 1; n <= countries; ++n) {
    const std::size_t at = kHeader + kPointer * static_cast<std::size_t>(n - 1);
    const FieldSection sec{.name = kSection, .missing_caption = {}, .record = n};
    Bytes p = at <= b.size() ? b.subspan(at, std::min(kPointer, b.size() - at)) : Bytes{};
    if (auto cut = disassemble_fields(c, sec, kPointerRows, p))
      return report_field_cut(c, sec, tab, *cut, at);
  }
}

}  // namespace quillon
