#include "ifo/chains/tmapt.h"

#include <cinttypes>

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
constexpr std::size_t kMapHeadSize = 4;
constexpr std::uint32_t kDiscontinuity = 0x80000000u;
// The map count and each map's entry count are 16-bit fields.
constexpr std::uint32_t kMaxCount = 65535;
constexpr const char* kTableSection = "vts_tmapt";
constexpr const char* kMapSection = "vts_tmapti";
constexpr std::string_view kMissingCaption = "Statement missing in vts_tmapti";

TableBytes read_bytes(const IfoContext& c) {
  if (c.ifo.vts_tmapt.offset == 0) return {};
  return read_table_at(c, c.ifo.vts_tmapt.offset, kHeaderSize, kEndAddress);
}

// What the view and the disassembler say where the reading stopped.
std::string stop_text(const IfoTable& t, const TableBytes& read, const TimeMapStop& stop) {
  if (stop.kind == TimeMapStop::Kind::cut)
    return table_cut_text(t.prefix, read, stop.what, stop.at);
  return format("%s: Time map %" PRIu32
                " at byte %zu overlaps what comes before it, which ends "
                "at byte %zu",
                t.prefix, stop.map, stop.at, stop.before);
}

// What the disassembly says about the table: where its reading stopped.
void report_stop(IfoContext& c, const IfoTable& t, const TableBytes& read, const VtsTmapt& table) {
  if (table.stop.kind != TimeMapStop::Kind::none)
    report_cut_table(c, stop_text(t, read, table.stop));
}

// A count read for a 16-bit field: what the field holds at most, after one message.
std::uint32_t count_in_field(IfoContext& c, const char* section, std::string_view key,
                             std::string_view value, const char* what) {
  if (!check_value(c, section, key, value, FieldForm::decimal, 4, 0x7fffffff)) return 0;
  const std::int64_t n = read_decimal(value);
  if (n <= std::int64_t{kMaxCount}) return static_cast<std::uint16_t>(n);
  c.shell.message_box(
      format("In [%s] %.*s gives more than %" PRIu32 " %s; the %s beyond them are "
             "left out",
             section, static_cast<int>(key.size()), key.data(), kMaxCount, what, what),
      "Statement error vts_tmapti", MessageType::ok);
  return kMaxCount;
}

std::uint32_t table_bytes(const TimeMapState& st) {
  std::uint64_t bytes = kHeaderSize + 4 * std::uint64_t{st.maps.size()};
  for (const TimeMapState::Map& m : st.maps)
    bytes += kMapHeadSize + 4 * std::uint64_t{m.entries.size()};
  return static_cast<std::uint32_t>(bytes);
}

}  // namespace

VtsTmapt read_vts_tmapt(Bytes table) {
  VtsTmapt t;
  ByteReader r(table);
  auto cut = [&](std::string what, std::size_t at) {
    t.stop = {.kind = TimeMapStop::Kind::cut, .what = std::move(what), .at = at};
    return t;
  };
  if (!r.has(0, kHeaderSize)) return cut("the table header", 0);
  t.header_inside = true;
  t.count = r.u16_at(0);
  t.end_address = r.u32_at(kEndAddress);
  // The maps lie behind the offsets, one after the other. Maps that overlap
  // are not followed, so a hostile table costs no more than its own size.
  std::size_t previous_end = kHeaderSize + 4 * std::size_t{t.count};
  for (std::uint32_t i = 1; i <= t.count; ++i) {
    const std::size_t pointer = kHeaderSize + 4 * std::size_t{i - 1};
    if (!r.has(pointer, 4)) return cut(format("the offset of time map %" PRIu32, i), pointer);
    const std::uint32_t offset = r.u32_at(pointer);
    if (!r.has(offset, kMapHeadSize)) return cut(format("time map %" PRIu32, i), offset);
    if (offset < previous_end) {
      t.stop = {.kind = TimeMapStop::Kind::overlap,
                .what = {},
                .at = offset,
                .map = i,
                .before = previous_end};
      return t;
    }
    TimeMap& m = t.maps.emplace_back();
    m.offset = offset;
    m.time_unit = r.u8_at(offset);
    m.count = r.u16_at(std::size_t{offset} + 2);
    for (std::uint32_t j = 1; j <= m.count; ++j) {
      const std::size_t at = std::size_t{offset} + kMapHeadSize + 4 * std::size_t{j - 1};
      if (!r.has(at, 4)) return cut(format("entry %" PRIu32 " of time map %" PRIu32, j, i), at);
      m.entries.push_back(r.u32_at(at));
    }
    previous_end = std::size_t{offset} + kMapHeadSize + 4 * std::size_t{m.count};
  }
  return t;
}

VtsTmapt read_vts_tmapt(const ByteSource& file, std::uint32_t start_sector) {
  return read_vts_tmapt(read_table(file, start_sector, kHeaderSize, kEndAddress).data());
}

void view_vts_tmapt_header(IfoContext& c, const IfoTable& t) {
  std::uint32_t sa = table_start_sector(c, t);
  c.ifo.vts_tmapt.offset = 0;
  if (sa == 0) {
    c.listing.add_line(t.absent_line);
    return;
  }
  c.ifo.vts_tmapt.offset = std::uint64_t{sa} * kSectorSize;
  c.listing.add_line(t.title_line);
}

void view_vts_tmapt(IfoContext& c, const IfoTable& t) {
  const TableBytes read = read_bytes(c);
  const VtsTmapt table = read_vts_tmapt(read.data());
  Listing& out = c.listing;
  out.clear();
  if (table.header_inside) {
    out.add_linef("Number of VTS_TMAPS: %u", unsigned{table.count});
    out.add_linef("End byte address of VTS_TMAPT_EA table: %d", signed32(table.end_address));
  }
  for (std::uint32_t i = 1; i <= table.maps.size(); ++i) {
    const TimeMap& m = table.maps[i - 1];
    out.add_linef("  Time map %" PRIu32 " byte start address %d.", i, signed32(m.offset));
    out.add_linef("  Time map %" PRIu32 " contains %u entries using time unit of %u seconds.", i,
                  unsigned{m.count}, unsigned{m.time_unit});
    for (std::uint32_t j = 1; j <= m.entries.size(); ++j) {
      const std::uint32_t value = m.entries[j - 1];
      if (value & kDiscontinuity)
        out.add_linef("    Discontinuity Entry %" PRIu32 " at sector address %d", j,
                      signed32(value & ~kDiscontinuity));
      else
        out.add_linef("    Entry %" PRIu32 " at sector address %d", j, signed32(value));
    }
  }
  if (table.stop.kind != TimeMapStop::Kind::none) view_cut_line(c, stop_text(t, read, table.stop));
}

void disassemble_vts_tmapt(IfoContext& c, const IfoTable& t) {
  const TableBytes read = read_bytes(c);
  const VtsTmapt table = read_vts_tmapt(read.data());
  if (table.header_inside) {
    put_valuef(c, kTableSection, "vts_tmap_ns", "%u", unsigned{table.count});
    put_valuef(c, kTableSection, "vts_tmapt_ea", "%d", signed32(table.end_address));
  }
  // Every entry writes two keys: each is built on the one before it.
  SectionWriter maps(c, kMapSection);
  ShortText key;
  for (std::uint32_t i = 1; i <= table.maps.size(); ++i) {
    const TimeMap& m = table.maps[i - 1];
    key.cut(0);
    key.add("vts_tmap").decimal(i, 2);
    const std::size_t map = key.size();
    ShortText start;
    maps.put(key.add("_sa"), start.decimal(signed32(m.offset)).add('.'));
    key.cut(map);
    maps.put_decimal(key.add("_tmu"), m.time_unit);
    key.cut(map);
    maps.put_decimal(key.add("_map_en_ns"), m.count);
    for (std::uint32_t j = 1; j <= m.entries.size(); ++j) {
      const std::uint32_t value = m.entries[j - 1];
      key.cut(map);
      key.add("_entry").decimal(j, 2).add('_');
      const std::size_t entry = key.size();
      maps.put(key.add("discon"), value & kDiscontinuity ? "1" : "0");
      key.cut(entry);
      maps.put_decimal(key.add("address"), signed32(value & ~kDiscontinuity));
    }
  }
  report_stop(c, t, read, table);
}

void report_vts_tmapt(IfoContext& c, const IfoTable& t) {
  const TableBytes read = read_bytes(c);
  VtsTmapt table = read_vts_tmapt(read.data());
  report_stop(c, t, read, table);
  if (c.reads) c.reads->vts_tmapt = std::move(table);
}

void assemble_vts_tmapt(IfoContext& c, const IfoTable&) {
  TimeMapState& st = c.ifo.vts_tmapt;
  std::vector<TimeMapState::Map>& maps = st.maps;
  maps.clear();
  auto count = lookup_value(c, kTableSection, "vts_tmap_ns");
  st.assembled = count.has_value();
  if (!count) return;  // no table
  const std::uint32_t n = count_in_field(c, kTableSection, "vts_tmap_ns", *count, "time maps");
  ShortText key;
  for (std::uint32_t i = 1; i <= n; ++i) {
    key.cut(0);
    key.add("vts_tmap").decimal(i, 2);
    const std::size_t map = key.size();
    // A missing time unit or entry count ends the table: the maps before it stay.
    ShortText unit_key(key.view());
    unit_key.add("_tmu");
    auto unit = lookup_or_report(c, kMapSection, unit_key, kMissingCaption);
    if (!unit) return;
    ShortText count_key(key.view());
    count_key.add("_map_en_ns");
    auto entries = lookup_or_report(c, kMapSection, count_key, kMissingCaption);
    if (!entries) return;
    TimeMapState::Map m;
    auto seconds = read_checked_decimal(c, kMapSection, unit_key, *unit, 1);
    m.time_unit = seconds ? static_cast<std::uint8_t>(*seconds) : 0;
    const std::uint32_t listed = count_in_field(c, kMapSection, count_key, *entries, "entries");
    // A missing entry key ends the map at the entries before it (not padded
    // with zero entries up to its count, so a count without keys costs
    // nothing) and goes on with the next map.
    for (std::uint32_t j = 1; j <= listed; ++j) {
      key.cut(map);
      key.add("_entry").decimal(j, 2).add('_');
      const std::size_t entry = key.size();
      // Views: nothing in this loop changes the list file.
      auto flag = lookup_view_or_report(c, kMapSection, key.add("discon"), kMissingCaption);
      if (!flag) break;
      key.cut(entry);
      auto address = lookup_view_or_report(c, kMapSection, key.add("address"), kMissingCaption);
      if (!address) break;
      // A sector address of 31 bits: bit 31 is the discontinuity flag.
      auto sector = read_checked_decimal(c, kMapSection, key, *address, 4, 0x7fffffff);
      std::uint32_t value = sector ? static_cast<std::uint32_t>(*sector) : 0;
      if (flag->starts_with('1'))
        value |= kDiscontinuity;
      else
        value &= ~kDiscontinuity;
      m.entries.push_back(value);
    }
    maps.push_back(std::move(m));
  }
}

TableSize size_vts_tmapt(IfoContext& c, const IfoTable&) {
  const TimeMapState& st = c.ifo.vts_tmapt;
  if (!st.assembled) return {};
  return table_size(table_bytes(st));
}

void write_vts_tmapt(IfoContext& c, const IfoTable&, ByteWriter& out) {
  TimeMapState& st = c.ifo.vts_tmapt;
  if (st.assembled) {
    // The header counts the maps kept, so its offsets never point past the table.
    out.u16(static_cast<std::uint16_t>(st.maps.size()));
    out.u16(0);
    out.u32(end_address(table_bytes(st)));
    std::uint32_t offset = static_cast<std::uint32_t>(kHeaderSize + 4 * st.maps.size());
    for (const TimeMapState::Map& m : st.maps) {
      out.u32(offset);
      offset += static_cast<std::uint32_t>(kMapHeadSize + 4 * m.entries.size());
    }
    for (const TimeMapState::Map& m : st.maps) {
      out.u8(m.time_unit);
      out.u8(0);
      out.u16(static_cast<std::uint16_t>(m.entries.size()));
      for (std::uint32_t e : m.entries) out.u32(e);
    }
    pad_to_sector(out);
  }
  st.maps.clear();
  st.assembled = false;
}

}  // namespace quillon
