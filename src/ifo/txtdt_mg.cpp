#include "ifo/txtdt_mg.h"

#include "ifo/field_rows.h"
#include "ifo/table_bytes.h"

namespace quillon {

namespace {

constexpr const char* kSection = "txtdt_mg";
constexpr std::size_t kHeader = 20;

constexpr FieldRow kHeaderRows[] = {
    {.offset = 0, .width = 12, .key = "txtdt_id", .form = FieldForm::text},
    {.offset = 14, .width = 2, .key = "txtdt_lu_ns", .form = FieldForm::decimal},
    {.offset = 16, .width = 4, .key = "txtdt_mg_ea", .form = FieldForm::decimal},
};

TableBytes read_txtdt(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 16);
}

}  // namespace

void view_txtdt_mg(IfoContext& c, const IfoTable& t) {
  TableBytes tab = read_txtdt(c, t);
  c.listing.clear();
  if (!tab.fits(0, kHeader)) return view_table_cut(c, tab, "the table header", 0);
  Bytes b = tab.data();
  c.listing.add_linef("Number of Text Language Units %d", field_number(b, kHeaderRows[1]));
  c.listing.add_linef("End byte address of VMG_TXTDT_MGI table: %d",
                      signed32(field_number(b, kHeaderRows[2])));
}

void disassemble_txtdt_mg(IfoContext& c, const IfoTable& t) {
  TableBytes tab = read_txtdt(c, t);
  const FieldSection sec{.name = kSection, .missing_caption = {}};
  if (auto cut = disassemble_fields(c, sec, kHeaderRows, tab.data()))
    report_field_cut(c, sec, tab, *cut, 0);
}

}  // namespace quillon
