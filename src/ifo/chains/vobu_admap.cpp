#include "ifo/chains/vobu_admap.h"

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

constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 4;
// The entries' keys: this, then the entry number in four digits.
constexpr std::string_view kEntryKey = "vobu_sa";

// What tells the three maps apart, besides their registry rows.
struct VobuMapNames {
  const char* section;
  const char* end_key;  // written so that a map without entries comes back; not read
  const char* heading;  // the view's first line before the entry count, or none
  bool read_by_header;  // the header step reads the entries and keeps them for the views
};
constexpr VobuMapNames kNames[kDomains] = {
    {"vts_vobu_admap", "vmgm_vobu_admap_ea", "VMGM VOBU Address Map Information: ", false},
    {"vtsm_vobu_admap", "vtsm_vobu_admap_ea", nullptr, true},
    {"vts_vobu_admap", "vts_vobu_admap_ea", nullptr, false},
};

const VobuMapNames& names_of(const IfoTable& t) {
  return kNames[domain_index(t.domain)];
}
VobuAddressMapState& state_of(IfoContext& c, const IfoTable& t) {
  return c.ifo.vobu_admap[domain_index(t.domain)];
}

TableBytes read_map(const IfoContext& c, Domain domain) {
  const std::uint64_t offset = c.ifo.vobu_admap[domain_index(domain)].offset;
  if (offset == 0) return {};
  return read_table_at(c, offset, kHeaderSize, 0);
}

std::size_t entry_count(std::uint32_t end) {
  return end < 4 ? 0 : (end - 3) / kEntrySize;
}
std::size_t entry_offset(std::size_t entry) {
  return kHeaderSize + (entry - 1) * kEntrySize;
}
std::string cut_text(const IfoTable& t, const TableBytes& map, std::size_t entry) {
  if (entry == 0) return table_cut_text(t.prefix, map, "the end address", 0);
  return table_cut_text(t.prefix, map, format("VOBU %zu", entry), entry_offset(entry));
}

// What the disassembly says about the map: where it is cut.
void report_cuts(IfoContext& c, const IfoTable& t, const TableBytes& table, const VobuAdmap& map) {
  if (!map.header_inside)
    report_cut_table(c, cut_text(t, table, 0));
  else if (map.sectors.size() < map.entries)
    report_cut_table(c, cut_text(t, table, map.sectors.size() + 1));
}

}  // namespace

VobuAdmap read_vobu_admap(Bytes map) {
  VobuAdmap m;
  if (map.size() < kHeaderSize) return m;
  m.header_inside = true;
  ByteReader r(map);
  m.end_address = r.u32_at(0);
  m.entries = entry_count(m.end_address);
  for (std::size_t i = 1; i <= m.entries && r.has(entry_offset(i), kEntrySize); ++i)
    m.sectors.push_back(r.u32_at(entry_offset(i)));
  return m;
}

VobuAdmap read_vobu_admap(const ByteSource& file, std::uint32_t start_sector) {
  return read_vobu_admap(read_table(file, start_sector, kHeaderSize, 0).data());
}

void view_vobu_admap_header(IfoContext& c, const IfoTable& t) {
  VobuAddressMapState& st = state_of(c, t);
  st.kept = TableBytes{};
  st.offset = 0;
  std::uint32_t sa = table_start_sector(c, t);
  if (sa == 0) {
    c.listing.add_line(t.absent_line);
    return;
  }
  st.offset = std::uint64_t{sa} * kSectorSize;
  c.listing.add_line(t.title_line);
  if (names_of(t).read_by_header) st.kept = read_map(c, t.domain);
}

void view_vobu_admap(IfoContext& c, const IfoTable& t) {
  const VobuMapNames& n = names_of(t);
  TableBytes read;
  if (!n.read_by_header) read = read_map(c, t.domain);
  const TableBytes& table = n.read_by_header ? state_of(c, t).kept : read;
  const VobuAdmap map = read_vobu_admap(table.data());
  Listing& l = c.listing;
  l.clear();
  if (!map.header_inside) {
    view_cut_line(c, cut_text(t, table, 0));
    return;
  }
  if (n.heading) l.add_linef("%s%zu entries", n.heading, map.entries);
  for (std::size_t i = 1; i <= map.sectors.size(); ++i)
    l.add_linef("  VOBU %zu starts at sector %d", i, signed32(map.sectors[i - 1]));
  if (map.sectors.size() < map.entries)
    view_cut_line(c, cut_text(t, table, map.sectors.size() + 1));
}

void disassemble_vobu_admap(IfoContext& c, const IfoTable& t) {
  const VobuMapNames& n = names_of(t);
  const char* section = n.section;
  const TableBytes table = read_map(c, t.domain);
  const VobuAdmap map = read_vobu_admap(table.data());
  report_cuts(c, t, table, map);
  if (!map.header_inside) return;
  put_decimal(c, section, n.end_key, signed32(map.end_address));
  SectionWriter out(c, section);
  ShortText key(kEntryKey);
  for (std::size_t i = 1; i <= map.sectors.size(); ++i) {
    key.cut(kEntryKey.size());
    out.put_decimal(key.decimal(static_cast<std::int64_t>(i), 4), signed32(map.sectors[i - 1]));
  }
}

void report_vobu_admap(IfoContext& c, const IfoTable& t) {
  const TableBytes table = read_map(c, t.domain);
  VobuAdmap map = read_vobu_admap(table.data());
  report_cuts(c, t, table, map);
  if (c.reads) c.reads->vobu_admap[domain_index(t.domain)] = std::move(map);
}

void assemble_vobu_admap(IfoContext& c, const IfoTable& t) {
  const VobuMapNames& n = names_of(t);
  const char* section = n.section;
  VobuAddressMapState& st = state_of(c, t);
  std::vector<std::uint8_t>& entries = st.entries;
  entries.clear();
  // Entries from 1 up to the first missing key. Keys numbered beyond that gap
  // (a mistyped key) are reported, or the map would lose them without a word.
  ByteWriter out;
  std::size_t i = 1;
  ShortText key(kEntryKey);
  for (;; ++i) {
    key.cut(kEntryKey.size());
    key.decimal(static_cast<std::int64_t>(i), 4);
    auto v = lookup_view(c, section, key);
    if (!v) break;
    // A sector address: no sign, 32 bits.
    auto sector = read_checked_decimal(c, section, key, *v, 4, 0xffffffff);
    out.u32(sector ? static_cast<std::uint32_t>(*sector) : 0);
  }
  report_keys_after_gap(c, section, kEntryKey, "", i - 1, key);
  entries = std::move(out.data());
  // A map without entries is still a map when its end address is listed.
  st.assembled = !entries.empty() || lookup_view(c, section, n.end_key).has_value();
}

TableSize size_vobu_admap(IfoContext& c, const IfoTable& t) {
  const VobuAddressMapState& st = state_of(c, t);
  if (!st.assembled) return {};
  return table_size(static_cast<std::uint32_t>(kHeaderSize + st.entries.size()));
}

void write_vobu_admap(IfoContext& c, const IfoTable& t, ByteWriter& out) {
  VobuAddressMapState& st = state_of(c, t);
  std::vector<std::uint8_t>& entries = st.entries;
  if (st.assembled) {
    out.u32(end_address(static_cast<std::uint32_t>(kHeaderSize + entries.size())));
    out.bytes(entries);
    pad_to_sector(out);
  }
  entries.clear();
  entries.shrink_to_fit();
  st.assembled = false;
}

}  // namespace quillon
