#include "ifo/chains/c_adt.h"

#include <cinttypes>
#include <cstdio>
#include <utility>
#include <vector>

#include "ifo/field_rows.h"
#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
#include "ifo/table_reads.h"
#include "ifo/table_writer.h"
#include "ifo/values.h"
#include "platform/format.h"
#include "platform/short_text.h"

namespace quillon {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kEndAddress = 4;
constexpr std::size_t kEntrySize = 12;
// VOB IDs are 16 bits and cell IDs 8 bits: the numbers the key names can take.
constexpr int kMaxVobs = 65535;
constexpr int kMaxCells = 255;
// The same caption for all three tables.
constexpr std::string_view kMissingCaption = "Statement missing in vtsm_c_adt";

// What tells the three tables apart, besides their registry rows.
struct CellTableNames {
  const char* vob_count_text;  // the first view line before its number
  const char* table;           // as the second view line names it
  const char* section;
  const char* count_key;
  const char* end_key;
};
constexpr CellTableNames kNames[kDomains] = {
    {"Number of VOBs in VMGM_VOBS ", "VMGM_C_ADT", "vmgm_c_adt", "vmgm_vob_ns", "vmgm_c_adt_ea"},
    {"Number of VOBs in VTSM_VOBS: ", "VTSM_C_ADT", "vtsm_c_adt", "vtsm_vob_ns", "vtsm_c_adt_ea"},
    {"Number of VOBs in VTS_VOBS: ", "VTS_C_ADT", "vts_c_adt", "vts_vob_ns", "vts_c_adt_ea"},
};

// One cell entry; the key prefix "c_<cell>_vob<vob>_" goes before each key.
constexpr FieldRow kEntryRows[] = {
    {.offset = 0, .width = 2, .key = "vts_vob_idn", .form = FieldForm::decimal},
    {.offset = 2, .width = 1, .key = "vts_c_idn", .form = FieldForm::decimal},
    {.offset = 4, .width = 4, .key = "vts_cp_sa", .form = FieldForm::decimal},
    {.offset = 8, .width = 4, .key = "vts_cp_ea", .form = FieldForm::decimal},
};
constexpr const FieldRow& kVobId = kEntryRows[0];
constexpr const FieldRow& kCellId = kEntryRows[1];
constexpr const FieldRow& kStart = kEntryRows[2];
constexpr const FieldRow& kEnd = kEntryRows[3];

void clear_assembly(CellAddressState& st) {
  st.assembled = false;
  st.vob_count = 0;
  st.entries.clear();
}

const CellTableNames& names_of(const IfoTable& t) {
  return kNames[domain_index(t.domain)];
}
CellAddressState& state_of(IfoContext& c, const IfoTable& t) {
  return c.ifo.c_adt[domain_index(t.domain)];
}

// "c_%03u_vob%03u_", built in place: every field of every entry has one.
void add_entry_prefix(ShortText& out, std::uint32_t cell, std::uint32_t vob) {
  out.add("c_").decimal(cell, 3).add("_vob").decimal(vob, 3).add('_');
}

std::string entry_prefix(std::uint32_t cell, std::uint32_t vob) {
  ShortText prefix;
  add_entry_prefix(prefix, cell, vob);
  return prefix.str();
}

std::size_t entry_count(std::uint32_t end_address) {
  return end_address < 7 ? 0 : (end_address - 7) / kEntrySize;
}

TableBytes read_bytes(const IfoContext& c, Domain domain) {
  const std::uint64_t offset = c.ifo.c_adt[domain_index(domain)].offset;
  if (offset == 0) return {};
  return read_table_at(c, offset, kHeaderSize, kEndAddress);
}
std::size_t entry_offset(std::size_t entry) {
  return kHeaderSize + (entry - 1) * kEntrySize;
}
std::string cut_text(const IfoTable& t, const TableBytes& read, std::size_t entry) {
  if (entry == 0) return table_cut_text(t.prefix, read, "the table header", 0);
  return table_cut_text(t.prefix, read, format("entry %zu", entry), entry_offset(entry));
}

// What the disassembly says about the table: where it is cut.
void report_cuts(IfoContext& c, const IfoTable& t, const TableBytes& read, const CAdt& table) {
  if (!table.header_inside)
    report_cut_table(c, cut_text(t, read, 0));
  else if (table.cells.size() < table.entries)
    report_cut_table(c, cut_text(t, read, table.cells.size() + 1));
}

// A value that is not a number is reported and leaves its field 0.
void store_checked(IfoContext& c, std::string_view section, std::string_view key,
                   std::span<std::uint8_t> entry, const FieldRow& row, std::string_view value) {
  if (check_value(c, section, key, value, row.read_as, row.width)) store_field(entry, row, value);
}

// The entries are counted by their keys: the first VOB without a first cell,
// and in a VOB the first missing cell, end them. Entry keys beyond such a gap
// (a mistyped number) are reported, or they would be dropped without a word.
void report_cells_after_gap(IfoContext& c, const char* section, const std::vector<int>& read) {
  std::size_t left = 0;
  std::string first;
  const ProfileFile& list = c.ifo.list_file;
  const std::size_t n = list.section_number(section);
  std::string key;  // the key with the terminating zero sscanf reads up to
  for (std::size_t i = 0; n < list.section_count() && i < list.entry_count(n); ++i) {
    key.assign(list.key_at(n, i));
    unsigned cell = 0, vob = 0;
    int used = 0;
    if (std::sscanf(key.c_str(), "c_%3u_vob%3u_%n", &cell, &vob, &used) != 2 || used == 0) continue;
    if (vob >= 1 && vob <= read.size() && static_cast<int>(cell) <= read[vob - 1]) continue;
    if (left++ == 0) first = key;
  }
  if (left)
    c.shell.message_box(
        format("In [%s] the cells are numbered with a gap; %zu key%s after it, "
               "from %s on, %s left out",
               section, left, left == 1 ? "" : "s", first.c_str(), left == 1 ? "is" : "are"),
        std::string(kMissingCaption), MessageType::ok);
}

}  // namespace

CAdt read_c_adt(Bytes table) {
  CAdt t;
  if (table.size() < kHeaderSize) return t;
  t.header_inside = true;
  ByteReader r(table);
  t.vob_count = r.u16_at(0);
  t.end_address = r.u32_at(kEndAddress);
  t.entries = entry_count(t.end_address);
  for (std::size_t i = 1; i <= t.entries; ++i) {
    const std::size_t at = entry_offset(i);
    if (!r.has(at, kEntrySize)) break;
    t.cells.push_back(
        {.vob_id = static_cast<std::uint16_t>(r.number_at(at + kVobId.offset, kVobId.width)),
         .cell_id = static_cast<std::uint8_t>(r.number_at(at + kCellId.offset, kCellId.width)),
         .first_sector = r.number_at(at + kStart.offset, kStart.width),
         .last_sector = r.number_at(at + kEnd.offset, kEnd.width)});
  }
  return t;
}

CAdt read_c_adt(const ByteSource& file, std::uint32_t start_sector) {
  return read_c_adt(read_table(file, start_sector, kHeaderSize, kEndAddress).data());
}

void view_c_adt_header(IfoContext& c, const IfoTable& t) {
  std::uint32_t sa = table_start_sector(c, t);
  state_of(c, t).offset = 0;
  if (sa == 0) {
    c.listing.add_line(t.absent_line);
    return;
  }
  state_of(c, t).offset = std::uint64_t{sa} * kSectorSize;
  c.listing.add_line(t.title_line);
}

void view_c_adt(IfoContext& c, const IfoTable& t) {
  const CellTableNames& n = names_of(t);
  const TableBytes read = read_bytes(c, t.domain);
  const CAdt table = read_c_adt(read.data());
  Listing& l = c.listing;
  l.clear();
  if (!table.header_inside) {
    view_cut_line(c, cut_text(t, read, 0));
    return;
  }
  l.add_linef("%s%u", n.vob_count_text, unsigned{table.vob_count});
  l.add_linef("End byte address of %s table: %d", n.table, signed32(table.end_address));
  for (std::size_t i = 1; i <= table.cells.size(); ++i) {
    const CellAddress& e = table.cells[i - 1];
    l.add_linef("  For table entry %zu VOB ID %u Cell ID %u.", i, unsigned{e.vob_id},
                unsigned{e.cell_id});
    l.add_linef("    Start sector address is %d and end sector addres is %d.",
                signed32(e.first_sector), signed32(e.last_sector));
  }
  if (table.cells.size() < table.entries)
    view_cut_line(c, cut_text(t, read, table.cells.size() + 1));
}

void disassemble_c_adt(IfoContext& c, const IfoTable& t) {
  const CellTableNames& n = names_of(t);
  const TableBytes read = read_bytes(c, t.domain);
  const CAdt table = read_c_adt(read.data());
  report_cuts(c, t, read, table);
  if (!table.header_inside) return;
  put_decimal(c, n.section, n.count_key, table.vob_count);
  put_decimal(c, n.section, n.end_key, signed32(table.end_address));
  SectionWriter out(c, n.section);
  ShortText key;
  for (const CellAddress& e : table.cells) {
    key.cut(0);
    add_entry_prefix(key, e.cell_id, e.vob_id);
    const std::size_t prefix = key.size();
    const std::pair<const FieldRow*, std::int64_t> fields[] = {{&kVobId, e.vob_id},
                                                               {&kCellId, e.cell_id},
                                                               {&kStart, signed32(e.first_sector)},
                                                               {&kEnd, signed32(e.last_sector)}};
    for (const auto& [row, value] : fields) {
      key.cut(prefix);
      out.put_decimal(key.add(row->key), value);
    }
  }
}

void report_c_adt(IfoContext& c, const IfoTable& t) {
  const TableBytes read = read_bytes(c, t.domain);
  CAdt table = read_c_adt(read.data());
  report_cuts(c, t, read, table);
  if (c.reads) c.reads->c_adt[domain_index(t.domain)] = std::move(table);
}

void assemble_c_adt(IfoContext& c, const IfoTable& t) {
  const CellTableNames& n = names_of(t);
  CellAddressState& st = state_of(c, t);
  clear_assembly(st);
  auto count = lookup_value(c, n.section, n.count_key);
  if (!count) return;  // no table
  // A table without entries is still a table: it is written as its header.
  st.assembled = true;
  auto vobs = read_checked_decimal(c, n.section, n.count_key, *count, 2);
  st.vob_count = vobs ? static_cast<std::uint16_t>(*vobs) : 0;

  auto has = [&](std::string_view key) { return lookup_value(c, n.section, key).has_value(); };
  bool too_many_cells = false;
  std::vector<int> cells_read;  // per VOB from 1
  int vob = 1;
  for (; vob <= kMaxVobs; ++vob) {
    if (!has(entry_prefix(1, static_cast<std::uint32_t>(vob)) + kVobId.key)) break;
    cells_read.push_back(0);
    int cell = 1;
    ShortText key;
    for (; cell <= kMaxCells; ++cell) {
      key.cut(0);
      add_entry_prefix(key, static_cast<std::uint32_t>(cell), static_cast<std::uint32_t>(vob));
      const std::size_t prefix = key.size();
      auto id = lookup_value(c, n.section, key.add(kVobId.key));
      if (!id) break;
      std::uint8_t entry[kEntrySize] = {};
      store_checked(c, n.section, key, entry, kVobId, *id);
      // A missing field ends the entry, its fields from there on staying 0, and the VOB.
      bool complete = true;
      for (const FieldRow* row : {&kCellId, &kStart, &kEnd}) {
        key.cut(prefix);
        auto v = lookup_or_report(c, n.section, key.add(row->key), kMissingCaption);
        if (!v) {
          complete = false;
          break;
        }
        store_checked(c, n.section, key, entry, *row, *v);
      }
      st.entries.insert(st.entries.end(), std::begin(entry), std::end(entry));
      cells_read.back() = cell;
      if (!complete) break;
    }
    if (cell > kMaxCells &&
        has(entry_prefix(static_cast<std::uint32_t>(cell), static_cast<std::uint32_t>(vob)) +
            kVobId.key))
      too_many_cells = true;
  }
  report_cells_after_gap(c, n.section, cells_read);
  const std::string caption = format("Statement error %s", n.section);
  if (too_many_cells)
    c.shell.message_box(format("In [%s] a VOB lists more than %d cells; the cells beyond them are "
                               "left out",
                               n.section, kMaxCells),
                        caption, MessageType::ok);
  if (vob > kMaxVobs && has(entry_prefix(1, static_cast<std::uint32_t>(vob)) + kVobId.key))
    c.shell.message_box(format("In [%s] more than %d VOBs are listed; the VOBs beyond them are "
                               "left out",
                               n.section, kMaxVobs),
                        caption, MessageType::ok);
}

TableSize size_c_adt(IfoContext& c, const IfoTable& t) {
  const CellAddressState& st = state_of(c, t);
  if (!st.assembled) return {};
  return table_size(static_cast<std::uint32_t>(kHeaderSize + st.entries.size()));
}

void write_c_adt(IfoContext& c, const IfoTable& t, ByteWriter& out) {
  CellAddressState& st = state_of(c, t);
  if (st.assembled) {
    ByteWriter table;
    table.u16(st.vob_count);
    table.u16(0);
    table.u32(end_address(static_cast<std::uint32_t>(kHeaderSize + st.entries.size())));
    table.bytes(st.entries);
    write_table(out, table.data());
  }
  clear_assembly(st);
}

}  // namespace quillon
