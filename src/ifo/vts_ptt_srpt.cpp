#include "ifo/vts_ptt_srpt.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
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

TableBytes read_ptt(const IfoContext& c, const IfoTable& t) {
  return read_table(c, table_start_sector(c, t), kHeader, 4);
}

// Where the entries of unit n (from 1) run: from its start offset to the
// next unit's, the last unit's to the end of the table.
struct UnitRange {
  std::size_t begin, end;
};
UnitRange unit_range(const TableBytes& tab, int units, int n) {
  Bytes b = tab.data();
  auto offset = [&](int u) { return get_be32(b, kHeader + 4 * static_cast<std::size_t>(u - 1)); };
  std::size_t begin = offset(n);
  std::size_t end = n < units ? offset(n + 1) : static_cast<std::size_t>(tab.declared);
  return {begin, end > begin ? end : begin};
}

// Units lie one after the other behind the start addresses, as the time maps do; one that
// begins inside what comes before it ends the walk, so a hostile table of units that all
// span the same entries costs no more than its own size.
std::string overlap_text(int n, std::size_t at, std::size_t before) {
  return format("Title unit %d at byte %zu overlaps what comes before it, which ends at byte %zu",
                n, at, before);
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

void view_vts_ptt_srpt(IfoContext& c, const IfoTable& t) {
  TableBytes tab = read_ptt(c, t);
  Listing& l = c.listing;
  l.clear();
  if (!tab.fits(0, kHeader)) return view_table_cut(c, tab, "the table header", 0);
  Bytes b = tab.data();
  const int units = get_be16(b, 0);
  l.add_linef("Number of Title Unit Serch Pointers TTUs in the VTS: %d", units);
  l.add_linef("End byte address of PTT_SRPT table: %d", signed32(get_be32(b, 4)));
  for (int n = 1; n <= units; ++n) {
    const std::size_t at = kHeader + 4 * static_cast<std::size_t>(n - 1);
    if (!tab.fits(at, 4))
      return view_table_cut(c, tab, format("the start address of title unit %d", n), at);
    l.add_linef("  Starting memory address of TTU %d: %d", n, signed32(get_be32(b, at)));
  }
  std::size_t previous_end = kHeader + 4 * static_cast<std::size_t>(units);
  for (int n = 1; n <= units; ++n) {
    UnitRange r = unit_range(tab, units, n);
    if (r.begin > tab.declared)
      return view_table_cut(c, tab, format("the first entry of title unit %d", n), r.begin);
    if (r.begin < previous_end)
      return view_cut_line(c, "  " + overlap_text(n, r.begin, previous_end));
    previous_end = r.end;
    for (std::size_t at = r.begin; at + kEntry <= r.end; at += kEntry) {
      if (!tab.fits(at, kEntry))
        return view_table_cut(c, tab, format("an entry of title unit %d", n), at);
      l.add_linef("    Program chain number (PGCN): %d Program number (PG): %d", get_be16(b, at),
                  b[at + 3]);
    }
  }
}

void disassemble_vts_ptt_srpt(IfoContext& c, const IfoTable& t) {
  TableBytes tab = read_ptt(c, t);
  if (!tab.fits(0, kHeader)) return report_table_cut(c, kSection, tab, "vts_ttu_ns", 0);
  Bytes b = tab.data();
  const int units = get_be16(b, 0);
  put_valuef(c, kSection, "vts_ttu_ns", "%d", units);
  put_valuef(c, kSection, "vts_ptt_srpt_ea", "%d", signed32(get_be32(b, 4)));
  std::size_t previous_end = kHeader + 4 * static_cast<std::size_t>(units);
  for (int n = 1; n <= units; ++n) {
    const std::size_t at = kHeader + 4 * static_cast<std::size_t>(n - 1);
    const std::string unit_key = format("ttu_sa%02d", n);
    if (!tab.fits(at, 4)) return report_table_cut(c, kSection, tab, unit_key, at);
    put_valuef(c, kSection, unit_key, "%d", signed32(get_be32(b, at)));
    UnitRange r = unit_range(tab, units, n);
    if (r.begin > tab.declared)
      return report_table_cut(c, kSection, tab, format("the first entry of title unit %d", n),
                              r.begin);
    if (r.begin < previous_end)
      return report_cut_table(
          c, format("In [%s]: ", kSection) + overlap_text(n, r.begin, previous_end));
    previous_end = r.end;
    for (std::size_t e = r.begin; e + kEntry <= r.end; e += kEntry) {
      if (!tab.fits(e, kEntry))
        return report_table_cut(c, kSection, tab, format("an entry of title unit %d", n), e);
      // Two titles may begin at the same program: each unit keeps its own key.
      add_value(c, kSection, format("ptt_srp_pgcn_%03d_%03d", get_be16(b, e), b[e + 3]), "true");
    }
  }
}

void assemble_vts_ptt_srpt(IfoContext& c, const IfoTable&) {
  std::vector<std::uint8_t>& table = c.ifo.vts_ptt_srpt.assembled;
  table.clear();
  if (!has_section(c, kSection)) return;
  auto count = lookup_value(c, kSection, "vts_ttu_ns");
  if (!count) {
    c.shell.message_box("vts_ttu_ns", "IFO assembler error!", MessageType::ok);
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
