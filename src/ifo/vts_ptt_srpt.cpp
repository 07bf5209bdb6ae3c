#include "ifo/vts_ptt_srpt.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
#include "ifo/table_reads.h"
#include "ifo/table_writer.h"
#include "platform/format.h"
#include "platform/profile_file.h"

namespace quillon {

namespace {

constexpr const char* kSection = "vts_ptt_srpt";
constexpr const char* kCaption = "Statement missing in vts_ptt_srpt!";
constexpr std::string_view kUnitKey = "ttu_sa";
constexpr std::string_view kEntryKey = "ptt_srp_pgcn_";
constexpr std::size_t kHeader = 8;
constexpr std::size_t kEntry = 4;
constexpr std::uint32_t kMaxUnits = 0xffff;
constexpr long long kMaxPgcn = 0xffff;
constexpr long long kMaxPgn = 0xff;

TableBytes ptt_bytes(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 4);
}

std::string overlap_text(std::size_t n, std::size_t at, std::size_t before) {
  return format("Title unit %zu at byte %zu overlaps what comes before it, which ends at byte %zu",
                n, at, before);
}

// The text of the unit cut for a view ("an entry of title unit 3") at the cut unit n.
std::string unit_cut_what(const VtsPttSrpt& p) {
  const std::size_t n = p.units.size();
  if (p.unit_cut == TitleUnitCut::first_entry)
    return format("the first entry of title unit %zu", n);
  return format("an entry of title unit %zu", n);
}

// The disassembler's message for a table whose header it read and that is cut after it.
void report_cut(IfoContext& c, const TableBytes& tab, const VtsPttSrpt& p) {
  switch (p.unit_cut) {
    case TitleUnitCut::none:
      break;
    case TitleUnitCut::overlap:
      return report_cut_table(
          c, format("In [%s]: ", kSection) + overlap_text(p.units.size(), p.cut_at, p.cut_before));
    case TitleUnitCut::first_entry:
    case TitleUnitCut::entry:
      return report_table_cut(c, kSection, tab, unit_cut_what(p), p.cut_at);
  }
  if (p.starts_cut()) {
    const std::size_t n = p.starts.size() + 1;
    report_table_cut(c, kSection, tab, format("ttu_sa%02zu", n), vts_ptt_srpt_start_offset(n));
  }
}

// A run of decimal digits at pos, moved past them; nullopt without digits.
std::optional<long long> digits_at(std::string_view s, std::size_t& pos) {
  std::size_t start = pos;
  long long v = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    if (v < 1'000'000'000) v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return v;
}

// The number of a "ttu_saNN" key.
std::optional<long long> unit_key_number(std::string_view key) {
  if (!istarts_with(key, kUnitKey)) return std::nullopt;
  std::size_t pos = kUnitKey.size();
  auto n = digits_at(key, pos);
  if (pos != key.size()) return std::nullopt;
  return n;
}

struct EntryKey {
  long long pgcn, pgn;
};
// The PGCN and PGN of a "ptt_srp_pgcn_X_Y" key; nullopt for another key.
std::optional<EntryKey> entry_key_numbers(std::string_view key, bool& malformed) {
  malformed = false;
  if (!istarts_with(key, kEntryKey)) return std::nullopt;
  std::size_t pos = kEntryKey.size();
  auto pgcn = digits_at(key, pos);
  std::optional<long long> pgn;
  if (pgcn && pos < key.size() && key[pos] == '_') {
    ++pos;
    pgn = digits_at(key, pos);
  }
  if (!pgcn || !pgn || pos != key.size()) {
    malformed = true;
    return std::nullopt;
  }
  return EntryKey{*pgcn, *pgn};
}

struct Unit {
  std::vector<std::array<std::uint8_t, kEntry>> entries;
  bool anchored = false;  // its ttu_saNN key was found
};

void add_entry(IfoContext& c, Unit& u, const std::string& key, EntryKey e) {
  if (e.pgcn > kMaxPgcn || e.pgn > kMaxPgn) {
    c.shell.message_box(format("In [%s] %s names program chain %lld and program %lld, but the "
                               "table holds program chains up to %lld and programs up to %lld",
                               kSection, key.c_str(), e.pgcn, e.pgn, kMaxPgcn, kMaxPgn),
                        "IFO assembler error!", MessageType::ok);
    return;
  }
  u.entries.push_back({static_cast<std::uint8_t>(e.pgcn >> 8), static_cast<std::uint8_t>(e.pgcn), 0,
                       static_cast<std::uint8_t>(e.pgn)});
}

}  // namespace

std::size_t vts_ptt_srpt_start_offset(std::size_t n) {
  return kHeader + 4 * (n - 1);
}

VtsPttSrpt read_vts_ptt_srpt(const TableBytes& table) {
  VtsPttSrpt p;
  if (!table.fits(0, kHeader)) return p;
  const ByteReader r(table.data());
  p.header_held = true;
  p.units_declared = r.u16_at(0);
  p.end_address = r.u32_at(4);
  for (std::size_t n = 1; n <= p.units_declared; ++n) {
    const std::size_t at = vts_ptt_srpt_start_offset(n);
    if (!table.fits(at, 4)) break;
    p.starts.push_back(r.u32_at(at));
  }
  // A unit's entries run from its start address to the next unit's, the
  // last unit's to the end of the table; a next start the table does not
  // hold ends the unit where it begins.
  std::size_t previous_end = vts_ptt_srpt_start_offset(std::size_t{p.units_declared} + 1);
  for (std::size_t n = 1; n <= p.starts.size(); ++n) {
    const std::size_t begin = p.starts[n - 1];
    std::size_t end = n < p.units_declared ? (n < p.starts.size() ? p.starts[n] : 0)
                                           : static_cast<std::size_t>(table.declared);
    end = std::max(end, begin);
    TitleUnit& u = p.units.emplace_back();
    u.start = p.starts[n - 1];
    p.cut_at = begin;
    if (begin > table.declared) {
      p.unit_cut = TitleUnitCut::first_entry;
      return p;
    }
    if (begin < previous_end) {
      p.unit_cut = TitleUnitCut::overlap;
      p.cut_before = previous_end;
      return p;
    }
    previous_end = end;
    for (std::size_t at = begin; at + kEntry <= end; at += kEntry) {
      if (!table.fits(at, kEntry)) {
        p.unit_cut = TitleUnitCut::entry;
        p.cut_at = at;
        return p;
      }
      u.parts.push_back({r.u16_at(at), r.u8_at(at + 3)});
    }
  }
  return p;
}

VtsPttSrpt read_vts_ptt_srpt(const ByteSource& file, std::uint32_t start_sector) {
  return read_vts_ptt_srpt(read_table(file, start_sector, kHeader, 4));
}

void view_vts_ptt_srpt(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = ptt_bytes(c, t);
  const VtsPttSrpt p = read_vts_ptt_srpt(tab);
  Listing& l = c.listing;
  l.clear();
  if (!p.header_held) return view_table_cut(c, tab, "the table header", 0);
  l.add_linef("Number of Title Unit Serch Pointers TTUs in the VTS: %d", p.units_declared);
  l.add_linef("End byte address of PTT_SRPT table: %d", signed32(p.end_address));
  for (std::size_t n = 1; n <= p.starts.size(); ++n)
    l.add_linef("  Starting memory address of TTU %zu: %d", n, signed32(p.starts[n - 1]));
  if (p.starts_cut()) {
    const std::size_t n = p.starts.size() + 1;
    return view_table_cut(c, tab, format("the start address of title unit %zu", n),
                          vts_ptt_srpt_start_offset(n));
  }
  for (const TitleUnit& u : p.units)
    for (const PartOfTitle& e : u.parts)
      l.add_linef("    Program chain number (PGCN): %d Program number (PG): %d", e.pgcn, e.pgn);
  if (p.unit_cut == TitleUnitCut::overlap)
    return view_cut_line(c, "  " + overlap_text(p.units.size(), p.cut_at, p.cut_before));
  if (p.unit_cut != TitleUnitCut::none) view_table_cut(c, tab, unit_cut_what(p), p.cut_at);
}

void disassemble_vts_ptt_srpt(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = ptt_bytes(c, t);
  const VtsPttSrpt p = read_vts_ptt_srpt(tab);
  if (!p.header_held) return report_table_cut(c, kSection, tab, "vts_ttu_ns", 0);
  put_valuef(c, kSection, "vts_ttu_ns", "%d", p.units_declared);
  put_valuef(c, kSection, "vts_ptt_srpt_ea", "%d", signed32(p.end_address));
  for (std::size_t n = 1; n <= p.units.size(); ++n) {
    const TitleUnit& u = p.units[n - 1];
    put_valuef(c, kSection, format("ttu_sa%02zu", n), "%d", signed32(u.start));
    // Two titles may begin at the same program: each unit keeps its own key.
    for (const PartOfTitle& e : u.parts)
      add_value(c, kSection, format("ptt_srp_pgcn_%03d_%03d", e.pgcn, e.pgn), "true");
  }
  report_cut(c, tab, p);
}

void report_vts_ptt_srpt(IfoContext& c, const IfoTable& t) {
  const TableBytes tab = ptt_bytes(c, t);
  VtsPttSrpt p = read_vts_ptt_srpt(tab);
  if (!p.header_held)
    report_table_cut(c, kSection, tab, "vts_ttu_ns", 0);
  else
    report_cut(c, tab, p);
  if (c.reads) c.reads->vts_ptt_srpt = std::move(p);
}

void assemble_vts_ptt_srpt(IfoContext& c, const IfoTable&) {
  std::vector<std::uint8_t>& table = c.ifo.vts_ptt_srpt.assembled;
  table.clear();
  if (!has_section(c, kSection)) return;
  auto count = lookup_value(c, kSection, "vts_ttu_ns");
  if (!count) {
    report_missing(c, kSection, "vts_ttu_ns", "IFO assembler error!");
    return;
  }
  auto units_read = read_table_count(c, kSection, "vts_ttu_ns", kCaption, kMaxUnits);
  if (!units_read) return;
  const std::uint32_t units = *units_read;
  std::vector<Unit> unit(units);

  // In file order: each entry key belongs to the unit whose ttu_saNN key came
  // last, so this section's order matters (every other section is order-free).
  // Keys out of that order would be given to no title or to the wrong one: an
  // editor's "sort lines" put every chapter before ttu_sa01 and left the
  // titles without chapters.
  const std::vector<std::string> keys = c.ifo.list_file.keys(kSection);
  const bool units_keyed = std::any_of(keys.begin(), keys.end(), [](const std::string& k) {
    return unit_key_number(k).has_value();
  });
  std::optional<long long> current;
  std::size_t before_first = 0;
  std::string first_stray;
  for (const std::string& key : keys) {
    if (auto n = unit_key_number(key)) {
      const long long expected = current ? *current + 1 : 1;
      if (*n < 1 || *n > units)
        c.shell.message_box(format("In [%s] %s names title unit %lld, but vts_ttu_ns is %u",
                                   kSection, key.c_str(), *n, units),
                            "Syntax error!", MessageType::ok);
      else if (*n != expected)
        c.shell.message_box(format("In [%s] %s comes where ttu_sa%02lld belongs: the units "
                                   "follow each other in order, each with its chapters",
                                   kSection, key.c_str(), expected),
                            "Syntax error!", MessageType::ok);
      current = n;
      if (*n >= 1 && *n <= units) unit[static_cast<std::size_t>(*n - 1)].anchored = true;
      continue;
    }
    if (units_keyed && !current && istarts_with(key, "ptt_srp_pgcn_") && before_first++ == 0)
      first_stray = key;
    bool malformed = false;
    auto e = entry_key_numbers(key, malformed);
    if (malformed) {
      c.shell.message_box(
          format("In [%s] the key %s names no program chain and program", kSection, key.c_str()),
          "Syntax error!", MessageType::ok);
      continue;
    }
    if (!e || !current || *current < 1 || *current > units) continue;
    if (!lookup_value(c, kSection, key)) continue;  // "$": left out
    add_entry(c, unit[static_cast<std::size_t>(*current - 1)], key, *e);
  }
  if (before_first)
    c.shell.message_box(format("In [%s] %zu chapter key%s, from %s on, come%s before ttu_sa01: a "
                               "title's chapters are the keys between its ttu_saNN and the next, "
                               "so the order of this section matters",
                               kSection, before_first, before_first == 1 ? "" : "s",
                               first_stray.c_str(), before_first == 1 ? "s" : ""),
                        "Syntax error!", MessageType::ok);
  for (std::uint32_t t = 1; t <= units; ++t) {
    Unit& u = unit[t - 1];
    if (u.anchored) continue;
    for (long long p = 1; p <= kMaxPgn; ++p) {
      const std::string key = format("ptt_srp_pgcn_%03u_%03lld", t, p);
      if (!lookup_value(c, kSection, key)) break;
      add_entry(c, u, key, {t, p});
    }
  }

  ByteWriter out;
  out.zeros(kHeader);
  std::uint64_t offset = kHeader + 4 * std::uint64_t{units};
  for (const Unit& u : unit) {
    out.u32(static_cast<std::uint32_t>(offset));
    offset += kEntry * u.entries.size();
  }
  for (const Unit& u : unit)
    for (const auto& e : u.entries) out.bytes(e);
  out.put_u16(0, static_cast<std::uint16_t>(units));
  out.put_u32(4, static_cast<std::uint32_t>(out.size() - 1));
  table = std::move(out.data());
}

TableSize size_vts_ptt_srpt(IfoContext& c, const IfoTable&) {
  return table_size(static_cast<std::uint32_t>(c.ifo.vts_ptt_srpt.assembled.size()));
}

void write_vts_ptt_srpt(IfoContext& c, const IfoTable&, ByteWriter& out) {
  write_table(out, c.ifo.vts_ptt_srpt.assembled);
  c.ifo.vts_ptt_srpt.assembled.clear();
}

}  // namespace quillon
