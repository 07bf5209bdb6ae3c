#include "ifo/txtdt_mg.h"

#include "ifo/field_rows.h"
#include "ifo/table_bytes.h"
#include "ifo/values.h"

namespace quillon {

namespace {

constexpr const char* kSection = "txtdt_mg";
constexpr std::size_t kHeader = 20;

constexpr FieldRow kHeaderRows[] = {
    {.offset = 0, .width = 12, .key = "txtdt_id", .form = FieldForm::text},
    {.offset = 14, .width = 2, .key = "txtdt_lu_ns", .form = FieldForm::decimal},
    {.offset = 16, .width = 4, .key = "txtdt_mg_ea", .form = FieldForm::decimal},
};

TableBytes txtdt_bytes(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 16);
}

// The header rows' values from the struct: each row's offset names its member.
class HeaderFields final : public FieldSource {
 public:
  explicit HeaderFields(const TxtdtMg& m) : m_(m) {}
  std::size_t held() const override { return m_.held; }
  FieldValue value(const FieldRow& row, std::size_t) const override {
    switch (row.offset) {
      case kHeaderRows[0].offset:
        return FieldValue::text(m_.id);
      case kHeaderRows[1].offset:
        return FieldValue::of(m_.language_units);
      case kHeaderRows[2].offset:
        return FieldValue::of(m_.end_address);
      default:
        return {};
    }
  }

 private:
  const TxtdtMg& m_;
};

}  // namespace

TxtdtMg read_txtdt_mg(const TableBytes& table) {
  TxtdtMg m;
  const ByteReader r(table.data());
  m.header_held = table.fits(0, kHeader);
  m.held = table.size();
  m.id = padded_field_text(r.bytes_at(kHeaderRows[0].offset, kHeaderRows[0].width));
  m.language_units = r.u16_at(kHeaderRows[1].offset);
  m.end_address = r.u32_at(kHeaderRows[2].offset);
  return m;
}

TxtdtMg read_txtdt_mg(const ByteSource& file, std::uint32_t start_sector) {
  return read_txtdt_mg(read_table(file, start_sector, kHeader, 16));
}

void view_txtdt_mg(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = txtdt_bytes(c, t);
  const TxtdtMg m = read_txtdt_mg(tab);
  c.listing.clear();
  if (!m.header_held) return view_table_cut(c, tab, "the table header", 0);
  c.listing.add_linef("Number of Text Language Units %d", m.language_units);
  c.listing.add_linef("End byte address of VMG_TXTDT_MGI table: %d", signed32(m.end_address));
}

void disassemble_txtdt_mg(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = txtdt_bytes(c, t);
  const FieldSection sec{.name = kSection, .missing_caption = {}};
  if (auto cut = disassemble_fields(c, sec, kHeaderRows, HeaderFields(read_txtdt_mg(tab))))
    report_field_cut(c, sec, tab, *cut, 0);
}

void report_txtdt_mg(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = txtdt_bytes(c, t);
  if (auto cut = field_cut(kHeaderRows, HeaderFields(read_txtdt_mg(tab))))
    report_field_cut(c, FieldSection{.name = kSection, .missing_caption = {}}, tab, *cut, 0);
}

}  // namespace quillon
