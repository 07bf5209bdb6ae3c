#include "ifo/mat_fields.h"

#include <string>

#include "ifo/list_file.h"
#include "platform/format.h"

namespace quillon {

namespace {

// Entry i of a repeated field as a row of its own: its offset and indexed key.
FieldRow entry_row(const MatField& f, std::size_t i, std::string& key) {
  FieldRow r = f.row;
  if (!f.repeat) {
    key = r.key;
    return r;
  }
  key = format("%s%02zu", r.key, i + 1);
  r.offset = static_cast<std::uint16_t>(r.offset + i * r.width);
  r.key = key.c_str();
  return r;
}

}  // namespace

std::size_t field_entries(const MatField& f, Bytes buffer) {
  if (!f.repeat) return 1;
  if (!f.count_offset) return f.repeat;
  std::size_t n = f.count_offset < buffer.size() ? buffer[f.count_offset] : 0;
  return n < f.repeat ? n : f.repeat;
}

void disassemble_mat_fields(Session& s, std::string_view section, std::span<const MatField> rows,
                            Bytes buffer) {
  std::string key;
  for (const MatField& f : rows) {
    std::size_t n = field_entries(f, buffer);
    for (std::size_t i = 0; i < n; ++i) {
      FieldRow r = entry_row(f, i, key);
      put_value(s, section, key, field_value_text(buffer, r));
    }
  }
}

void assemble_mat_fields(Session& s, std::string_view section, std::span<const MatField> rows,
                         std::span<std::uint8_t> buffer, std::string_view caption) {
  std::string key;
  for (const MatField& f : rows) {
    if (!f.assembled) continue;
    std::size_t n = field_entries(f, buffer);
    for (std::size_t i = 0; i < n; ++i) {
      FieldRow r = entry_row(f, i, key);
      r.form = f.read_form;
      auto value = lookup_or_report(s, section, key, caption);
      if (value) store_field(buffer, r, *value);
    }
  }
}

}  // namespace quillon
