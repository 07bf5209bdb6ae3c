#include "ifo/table_bytes.h"

#include <algorithm>

#include "ifo/list_file.h"
#include "ifo/values.h"
#include "platform/format.h"

namespace quillon {

namespace {
// A string once: the shell takes one, and a hostile IFO gives thousands of messages.
const std::string kCutCaption = "IFO disassembler error!";
}  // namespace

Bytes management_buffer(const IfoContext& c, IfoSide side) {
  if (side == IfoSide::vts) return c.ifo.vtsi_mat;
  return c.ifo.vmgi_mat;
}

std::uint32_t table_start_sector(const IfoContext& c, const IfoTable& t) {
  if (!t.sa_offset) return 0;
  return ByteReader(management_buffer(c, t.side)).u32_at(t.sa_offset);
}

void view_table_line(IfoContext& c, const IfoTable& t) {
  c.listing.add_line(table_start_sector(c, t) ? t.title_line : t.absent_line);
}

TableBytes read_table(const IfoContext& c, std::uint32_t start_sector, std::size_t header_size,
                      std::size_t ea_offset) {
  return read_table(c.input, start_sector, header_size, ea_offset);
}

TableBytes read_table_at(const IfoContext& c, std::uint64_t offset, std::size_t header_size,
                         std::size_t ea_offset) {
  return read_table_at(c.input, offset, header_size, ea_offset);
}

TableBytes read_table(const ByteSource& input, std::uint32_t start_sector, std::size_t header_size,
                      std::size_t ea_offset) {
  return read_table_at(input, std::uint64_t{start_sector} * kSectorSize, header_size, ea_offset);
}

TableBytes read_table_at(const ByteSource& input, std::uint64_t start, std::size_t header_size,
                         std::size_t ea_offset) {
  TableBytes t;
  t.offset = start;
  t.file_length = input.length();
  // The end address may lie beyond a short header (the VOBU address map's is its first field).
  header_size = std::max(header_size, ea_offset + 4);
  const std::uint64_t in_file = start < t.file_length ? t.file_length - start : 0;

  std::vector<std::uint8_t> header(header_size);
  long long got = in_file ? input.read_at(start, header) : 0;
  std::size_t have = got > 0 ? static_cast<std::size_t>(got) : 0;
  t.declared = header_size;
  if (have >= ea_offset + 4) t.declared = std::uint64_t{ByteReader(header).u32_at(ea_offset)} + 1;
  // The table holds at least its header, whatever its end address says.
  t.declared = std::max<std::uint64_t>(t.declared, header_size);

  const std::uint64_t want = std::min(t.declared, in_file);
  t.bytes.resize(static_cast<std::size_t>(want));
  got = want ? input.read_at(start, t.bytes) : 0;
  t.bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return t;
}

std::string table_cut_text(const TableBytes& t, std::string_view what, std::size_t offset) {
  const int w = static_cast<int>(what.size());
  if (t.bytes.size() < t.declared)
    return format(
        "The file ends after %llu bytes, %zu bytes into the table; %.*s at byte %zu "
        "lies beyond it",
        static_cast<unsigned long long>(t.file_length), t.bytes.size(), w, what.data(), offset);
  return format("The table ends after %zu bytes; %.*s at byte %zu lies beyond it", t.bytes.size(),
                w, what.data(), offset);
}

std::string table_cut_text(std::string_view name, const TableBytes& t, std::string_view what,
                           std::size_t offset) {
  const std::string text = table_cut_text(t, what, offset);
  std::string line;
  line.reserve(name.size() + 2 + text.size());
  return line.append(name).append(": ").append(text);
}

void view_table_cut(IfoContext& c, const TableBytes& t, std::string_view what, std::size_t offset) {
  view_cut_line(c, "  " + table_cut_text(t, what, offset));
}

void view_cut_line(IfoContext& c, const std::string& text) {
  c.listing.add_line(text);
  c.ifo.table_cut = true;
}

void report_cut_table(IfoContext& c, const std::string& text) {
  c.shell.message_box(text, kCutCaption, MessageType::ok);
}

void report_table_cut(IfoContext& c, std::string_view section, const TableBytes& t,
                      std::string_view what, std::size_t offset) {
  c.shell.message_box(format("In [%.*s]: ", static_cast<int>(section.size()), section.data()) +
                          table_cut_text(t, what, offset),
                      kCutCaption, MessageType::ok);
}

void report_field_cut(IfoContext& c, const FieldSection& section, const TableBytes& t,
                      const FieldCut& cut, std::size_t base) {
  report_table_cut(c, section.name, t, field_key(section, *cut.row, cut.entry), base + cut.offset);
}

}  // namespace quillon

namespace quillon {

bool has_section(const IfoContext& c, std::string_view section) {
  return c.ifo.list_file.key_count(section) != 0;
}

std::optional<std::uint32_t> read_table_count(IfoContext& c, std::string_view section,
                                              std::string_view key, std::string_view caption,
                                              std::uint32_t max) {
  auto value = lookup_or_report(c, section, key, caption);
  if (!value) return std::nullopt;
  if (!value_is_well_formed(FieldForm::decimal, *value)) {
    report_bad_value(c, section, key, *value);
    return std::nullopt;
  }
  std::int64_t n = read_decimal(*value);
  if (n < 0) return 0;
  if (n > std::int64_t{max}) {
    c.shell.message_box(
        format("In [%.*s] %.*s is %lld, but the table holds at most %u; the first %u are read",
               static_cast<int>(section.size()), section.data(), static_cast<int>(key.size()),
               key.data(), static_cast<long long>(n), max, max),
        "IFO assembler error!", MessageType::ok);
    return max;
  }
  return static_cast<std::uint32_t>(n);
}

}  // namespace quillon

namespace quillon {

bool MatView::in(std::size_t off, std::size_t n) {
  if (off <= c_.ifo.mat_read && n <= c_.ifo.mat_read - off) return true;
  c_.listing.add_linef("%s: The file ends after %zu bytes; the field at byte %zu lies beyond it",
                       table_, c_.ifo.mat_read, off);
  c_.ifo.table_cut = true;
  return false;
}

namespace {
void report_mat_cut(IfoContext& c, const FieldSection& section, const FieldSource& fields,
                    const std::optional<FieldCut>& cut) {
  if (!cut) return;
  c.shell.message_box(
      format("In [%.*s]: The file ends after %zu bytes; %s at byte %zu lies beyond it",
             static_cast<int>(section.name.size()), section.name.data(), fields.held(),
             field_key(section, *cut->row, cut->entry).c_str(), cut->offset),
      kCutCaption, MessageType::ok);
}
}  // namespace

void disassemble_mat_fields(IfoContext& c, const FieldSection& section,
                            std::span<const FieldRow> rows, const FieldSource& fields) {
  report_mat_cut(c, section, fields, disassemble_fields(c, section, rows, fields));
}

void report_mat_fields(IfoContext& c, const FieldSection& section, std::span<const FieldRow> rows,
                       const FieldSource& fields) {
  report_mat_cut(c, section, fields, field_cut(rows, fields));
}

void note_cut_mat(IfoContext& c, const char* table, std::size_t needed) {
  if (c.ifo.mat_read >= needed) return;
  c.listing.add_linef("** The file ends after %zu bytes, inside %s", c.ifo.mat_read, table);
  c.ifo.table_cut = true;
}

}  // namespace quillon
