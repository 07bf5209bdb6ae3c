#include "ifo/chains/tmapt.h"

#include <cinttypes>

#include "ifo/field_rows.h"
#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
#include "ifo/table_writer.h"
#include "ifo/values.h"
#include "platform/format.h"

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

// Walks the table read from the file for the view and the disassembler alike,
// never past its end: each step names what it needs and stops at a cut.
class TableWalk {
 public:
  TableWalk(IfoContext& c, const IfoTable& t)
      : prefix_(t.prefix),
        table_(read_table_at(c, c.ifo.vts_tmapt.offset, kHeaderSize, kEndAddress)),
        bytes_(table_.data()) {}

  Bytes bytes() const { return bytes_; }
  std::uint32_t u16(std::size_t at) const { return get_be16(bytes_, at); }
  std::uint32_t u32(std::size_t at) const { return get_be32(bytes_, at); }
  bool fits(std::size_t at, std::size_t n) const {
    return at <= bytes_.size() && n <= bytes_.size() - at;
  }
  std::string cut(const std::string& what, std::size_t at) const {
    return table_cut_text(prefix_, table_, what, at);
  }
  std::string overlap(std::uint32_t map, std::size_t at, std::size_t before) const {
    return format("%s: Time map %" PRIu32
                  " at byte %zu overlaps what comes before it, which ends "
                  "at byte %zu",
                  prefix_, map, at, before);
  }

 private:
  const char* prefix_;
  TableBytes table_;
  Bytes bytes_;
};

// What the view and the disassembler each do with the parts of the table.
struct TableVisitor {
  virtual ~TableVisitor() = default;
  virtual void header(std::uint32_t maps, std::uint32_t end_address) = 0;
  virtual void map(std::uint32_t i, std::uint32_t offset, std::uint32_t time_unit,
                   std::uint32_t entries) = 0;
  virtual void entry(std::uint32_t i, std::uint32_t j, std::uint32_t value) = 0;
  virtual void cut(const std::string& text) = 0;
};

void walk_table(const TableWalk& w, TableVisitor& v) {
  if (!w.fits(0, kHeaderSize)) return v.cut(w.cut("the table header", 0));
  const std::uint32_t maps = w.u16(0);
  v.header(maps, w.u32(kEndAddress));
  // The maps lie behind the offsets, one after the other. Maps that overlap
  // are not followed, so a hostile table costs no more than its own size.
  std::size_t previous_end = kHeaderSize + 4 * std::size_t{maps};
  for (std::uint32_t i = 1; i <= maps; ++i) {
    const std::size_t pointer = kHeaderSize + 4 * std::size_t{i - 1};
    if (!w.fits(pointer, 4))
      return v.cut(w.cut(format("the offset of time map %" PRIu32, i), pointer));
    const std::uint32_t offset = w.u32(pointer);
    if (!w.fits(offset, kMapHeadSize)) return v.cut(w.cut(format("time map %" PRIu32, i), offset));
    if (offset < previous_end) return v.cut(w.overlap(i, offset, previous_end));
    const std::uint32_t entries = w.u16(std::size_t{offset} + 2);
    v.map(i, offset, w.bytes()[offset], entries);
    for (std::uint32_t j = 1; j <= entries; ++j) {
      const std::size_t at = std::size_t{offset} + kMapHeadSize + 4 * std::size_t{j - 1};
      if (!w.fits(at, 4))
        return v.cut(w.cut(format("entry %" PRIu32 " of time map %" PRIu32, j, i), at));
      v.entry(i, j, w.u32(at));
    }
    previous_end = std::size_t{offset} + kMapHeadSize + 4 * std::size_t{entries};
  }
}

struct ViewLines final : TableVisitor {
  explicit ViewLines(IfoContext& ctx) : c(ctx), out(ctx.listing) {}
  void header(std::uint32_t maps, std::uint32_t end_address) override {
    out.add_linef("Number of VTS_TMAPS: %" PRIu32, maps);
    out.add_linef("End byte address of VTS_TMAPT_EA table: %d",
                  static_cast<std::int32_t>(end_address));
  }
  void map(std::uint32_t i, std::uint32_t offset, std::uint32_t time_unit,
           std::uint32_t entries) override {
    out.add_linef("  Time map %" PRIu32 " byte start address %d.", i,
                  static_cast<std::int32_t>(offset));
    out.add_linef("  Time map %" PRIu32 " contains %" PRIu32 " entries using time unit of %" PRIu32
                  " seconds.",
                  i, entries, time_unit);
  }
  void entry(std::uint32_t, std::uint32_t j, std::uint32_t value) override {
    if (value & kDiscontinuity)
      out.add_linef("    Discontinuity Entry %" PRIu32 " at sector address %d", j,
                    static_cast<std::int32_t>(value & ~kDiscontinuity));
    else
      out.add_linef("    Entry %" PRIu32 " at sector address %d", j,
                    static_cast<std::int32_t>(value));
  }
  void cut(const std::string& text) override { view_cut_line(c, text); }
  IfoContext& c;
  Listing& out;
};

struct ListKeys final : TableVisitor {
  explicit ListKeys(IfoContext& ctx) : c(ctx) {}
  void header(std::uint32_t maps, std::uint32_t end_address) override {
    put_valuef(c, kTableSection, "vts_tmap_ns", "%" PRIu32, maps);
    put_valuef(c, kTableSection, "vts_tmapt_ea", "%d", static_cast<std::int32_t>(end_address));
  }
  void map(std::uint32_t i, std::uint32_t offset, std::uint32_t time_unit,
           std::uint32_t entries) override {
    put_valuef(c, kMapSection, format("vts_tmap%02" PRIu32 "_sa", i), "%d.",
               static_cast<std::int32_t>(offset));
    put_valuef(c, kMapSection, format("vts_tmap%02" PRIu32 "_tmu", i), "%" PRIu32, time_unit);
    put_valuef(c, kMapSection, format("vts_tmap%02" PRIu32 "_map_en_ns", i), "%" PRIu32, entries);
  }
  void entry(std::uint32_t i, std::uint32_t j, std::uint32_t value) override {
    const std::string key = format("vts_tmap%02" PRIu32 "_entry%02" PRIu32 "_", i, j);
    put_value(c, kMapSection, key + "discon", value & kDiscontinuity ? "1" : "0");
    put_valuef(c, kMapSection, key + "address", "%d",
               static_cast<std::int32_t>(value & ~kDiscontinuity));
  }
  void cut(const std::string& text) override { report_cut_table(c, text); }
  IfoContext& c;
};

// A count read for a 16-bit field: what the field holds at most, after one message.
std::uint32_t count_in_field(IfoContext& c, const char* section, const std::string& key,
                             std::string_view value, const char* what) {
  if (!check_value(c, section, key, value, FieldForm::decimal, 4, 0x7fffffff)) return 0;
  const std::int64_t n = read_decimal(value);
  if (n <= std::int64_t{kMaxCount}) return static_cast<std::uint16_t>(n);
  c.shell.message_box(format("In [%s] %s gives more than %" PRIu32 " %s; the %s beyond them are "
                             "left out",
                             section, key.c_str(), kMaxCount, what, what),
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

void view_vts_tmapt_header(IfoContext& c, const IfoTable& t) {
  std::uint32_t sa = table_start_sector(c, t);
  if (sa == 0) {
    c.listing.add_line(t.absent_line);
    return;
  }
  c.ifo.vts_tmapt.offset = std::uint64_t{sa} * kSectorSize;
  c.listing.add_line(t.title_line);
}

void view_vts_tmapt(IfoContext& c, const IfoTable& t) {
  TableWalk w(c, t);
  c.listing.clear();
  ViewLines v(c);
  walk_table(w, v);
}

void disassemble_vts_tmapt(IfoContext& c, const IfoTable& t) {
  TableWalk w(c, t);
  ListKeys v(c);
  walk_table(w, v);
}

void assemble_vts_tmapt(IfoContext& c, const IfoTable&) {
  TimeMapState& st = c.ifo.vts_tmapt;
  std::vector<TimeMapState::Map>& maps = st.maps;
  maps.clear();
  auto count = lookup_value(c, kTableSection, "vts_tmap_ns");
  st.assembled = count.has_value();
  if (!count) return;  // no table
  const std::uint32_t n = count_in_field(c, kTableSection, "vts_tmap_ns", *count, "time maps");
  for (std::uint32_t i = 1; i <= n; ++i) {
    // A missing time unit or entry count ends the table: the maps before it stay.
    auto unit =
        lookup_or_report(c, kMapSection, format("vts_tmap%02" PRIu32 "_tmu", i), kMissingCaption);
    if (!unit) return;
    const std::string count_key = format("vts_tmap%02" PRIu32 "_map_en_ns", i);
    auto entries = lookup_or_report(c, kMapSection, count_key, kMissingCaption);
    if (!entries) return;
    TimeMapState::Map m;
    auto seconds =
        read_checked_decimal(c, kMapSection, format("vts_tmap%02" PRIu32 "_tmu", i), *unit, 1);
    m.time_unit = seconds ? static_cast<std::uint8_t>(*seconds) : 0;
    const std::uint32_t listed = count_in_field(c, kMapSection, count_key, *entries, "entries");
    // A missing entry key ends the map at the entries before it (not padded
    // with zero entries up to its count, so a count without keys costs
    // nothing) and goes on with the next map.
    for (std::uint32_t j = 1; j <= listed; ++j) {
      const std::string key = format("vts_tmap%02" PRIu32 "_entry%02" PRIu32 "_", i, j);
      auto flag = lookup_or_report(c, kMapSection, key + "discon", kMissingCaption);
      if (!flag) break;
      auto address = lookup_or_report(c, kMapSection, key + "address", kMissingCaption);
      if (!address) break;
      // A sector address of 31 bits: bit 31 is the discontinuity flag.
      auto sector = read_checked_decimal(c, kMapSection, key + "address", *address, 4, 0x7fffffff);
      std::uint32_t value = sector ? static_cast<std::uint32_t>(*sector) : 0;
      if ((*flag)[0] == '1')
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
