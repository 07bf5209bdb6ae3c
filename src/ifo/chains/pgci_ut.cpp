#include "ifo/chains/pgci_ut.h"

#include <string>
#include <unordered_map>

#include "ifo/chains/chain_list.h"
#include "ifo/chains/pgc.h"
#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
#include "ifo/table_reads.h"
#include "ifo/table_writer.h"
#include "ifo/values.h"
#include "platform/format.h"
#include "platform/short_text.h"

namespace quillon {

namespace {

// What tells the two unit tables apart; every text, section and key is built from it.
struct MenuNames {
  const char* upper;     // "VMGM": the mnemonics in view lines and messages
  const char* lower;     // "vmgm": sections and keys
  const char* menus;     // "Video Manager Menu": the labels of the unit table's view
  bool unit_count_line;  // the language-unit view begins with "There are %d LU PGCs"
};

constexpr MenuNames kNames[] = {
    {"VMGM", "vmgm", "Video Manager Menu", true},
    {"VTSM", "vtsm", "Video Title Set Menu", false},
};

constexpr const char* kFormatCaption = "Illegal source format!";
constexpr std::uint16_t kIndent = 4;

std::size_t side_of(const IfoTable& t) {
  return t.domain == Domain::vtsm ? 1 : 0;
}
const MenuNames& names_of(const IfoTable& t) {
  return kNames[side_of(t)];
}
PgciUnitTableState& state_of(IfoContext& c, const IfoTable& t) {
  return c.ifo.pgci_ut[side_of(t)];
}

std::size_t pointer_at(std::size_t n) {
  return kChainListHeader + kSearchPointer * (n - 1);
}

// The unit table as the header step read it, and as read_pgci_ut reads that.
struct UnitTable {
  const TableBytes* read = nullptr;
  PgciUt table;
};

UnitTable unit_table(IfoContext& c, const IfoTable& t) {
  UnitTable u;
  u.read = &state_of(c, t).table;
  u.table = read_pgci_ut(u.read->data());
  return u;
}

std::string overlap_text(const IfoTable& t, std::size_t i) {
  return format(
      "%s: the chains of language unit %zu lie over chains shown before; it and the units "
      "after it are not followed",
      t.prefix, i);
}

// The list file's section of chain j of language unit i.
void add_chain_section(ShortText& out, const MenuNames& n, std::size_t i, std::size_t j) {
  out.add(n.lower).add("_lu").decimal(static_cast<std::int64_t>(i), 2).add('_');
  out.decimal(static_cast<std::int64_t>(j), 2);
}
std::string chain_section(const MenuNames& n, std::size_t i, std::size_t j) {
  ShortText section;
  add_chain_section(section, n, i, j);
  return section.str();
}

// What the disassembly says about the language units: a unit beyond the table, chains
// that lie over chains read before, a chain or its search pointer cut.
void report_units(IfoContext& c, const IfoTable& t, const UnitTable& u) {
  const PgciUt& ut = u.table;
  for (std::size_t i = 1; i <= ut.refs.size(); ++i) {
    const LanguageUnitRef& ref = ut.refs[i - 1];
    const std::uint32_t start = ut.pointers[i - 1].start;
    switch (ref.read) {
      case UnitRead::undefined:
      case UnitRead::shared:
        continue;
      case UnitRead::beyond:
        report_cut_table(c,
                         table_cut_text(t.prefix, *u.read, format("language unit %zu", i), start));
        continue;
      case UnitRead::over:
        return report_cut_table(c, overlap_text(t, i));
      case UnitRead::own:
        break;
    }
    const ChainList& lu = ut.units[ref.unit].chains;
    for (std::size_t j = 1; j <= lu.pointers.size(); ++j) {
      const Pgc& chain = lu.chains[lu.pointers[j - 1].chain];
      if (!lu.pointers[j - 1].shares && pgc_reports(chain))
        report_pgc(c, chain, chain_section(names_of(t), i, j));
    }
    if (lu.over) return report_cut_table(c, overlap_text(t, i));
    if (lu.inside < lu.count)
      report_cut_table(c, table_cut_text(t.prefix, *u.read,
                                         format("chain search pointer %zu of language unit %zu",
                                                lu.inside + 1, i),
                                         start + pointer_at(lu.inside + 1)));
  }
}

// True when unit i is written as an earlier unit's, which another pointer names too.
bool shares_earlier_unit(const std::vector<AssembledLanguageUnit>& units, std::size_t i) {
  return units[i].same_as >= 0 && static_cast<std::size_t>(units[i].same_as) < i;
}

}  // namespace

namespace {
// The search pointers inside the table, without the units they name.
std::vector<LanguageUnitPointer> unit_pointers(Bytes table, std::uint16_t count) {
  std::vector<LanguageUnitPointer> pointers;
  ByteReader r(table);
  const std::size_t inside = entries_inside(table, kChainListHeader, count, kSearchPointer);
  pointers.reserve(inside);
  for (std::size_t i = 1; i <= inside; ++i) {
    const std::size_t at = pointer_at(i);
    LanguageUnitPointer& p = pointers.emplace_back();
    p.code = {r.u8_at(at), r.u8_at(at + 1)};
    p.existence = r.u8_at(at + 3);
    p.start = r.u32_at(at + 4);
  }
  return pointers;
}
}  // namespace

PgciUt read_pgci_ut(Bytes table) {
  PgciUt u;
  // A count that lies inside a cut header is still the count: the language units' view
  // says where the pointers it counts are cut.
  ByteReader r(table);
  u.count = r.u16_at(0);
  u.end_address = r.u32_at(4);
  if (table.size() < kChainListHeader) return u;
  u.header_inside = true;
  u.pointers = unit_pointers(table, u.count);
  ChainWalk walk(table);
  std::unordered_map<std::uint32_t, std::size_t> seen;  // unit start, the pointer that named it
  for (std::size_t i = 1; i <= u.pointers.size(); ++i) {
    const std::uint32_t start = u.pointers[i - 1].start;
    LanguageUnitRef& ref = u.refs.emplace_back();
    if (start == 0) continue;
    if (start > table.size() || table.size() - start < kChainListHeader) {
      ref.read = UnitRead::beyond;
      continue;
    }
    if (auto [it, added] = seen.emplace(start, i); !added) {
      ref.read = UnitRead::shared;
      ref.first = it->second;
      continue;
    }
    Bytes unit = table.subspan(start);
    const std::size_t pointers =
        entries_inside(unit, kChainListHeader, ByteReader(unit).u16_at(0), kSearchPointer);
    if (!walk.take(kChainListHeader + kSearchPointer * pointers)) {
      ref.read = UnitRead::over;
      return u;
    }
    walk.next_list();
    ref.read = UnitRead::own;
    ref.unit = u.units.size();
    LanguageUnit& lu = u.units.emplace_back();
    lu.start = start;
    lu.chains = read_chain_list(unit, start, walk);
    if (lu.chains.over) return u;
  }
  return u;
}

PgciUt read_pgci_ut(const ByteSource& file, std::uint32_t start_sector) {
  return read_pgci_ut(read_table(file, start_sector, kChainListHeader, 4).data());
}

// ---- The unit table ----------------------------------------------------------

void view_pgci_ut_header(IfoContext& c, const IfoTable& t) {
  view_chain_list_header(c, t, state_of(c, t).table);
}

void view_pgci_ut(IfoContext& c, const IfoTable& t) {
  const MenuNames& n = names_of(t);
  UnitTable u = unit_table(c, t);
  const PgciUt& ut = u.table;
  Listing& l = c.listing;
  l.clear();
  if (!ut.header_inside) {
    view_cut_line(c, table_cut_text(t.prefix, *u.read, "the table header", 0));
    return;
  }
  l.add_linef("Number of %s_PGCI_LUs: %u", n.upper, unsigned{ut.count});
  l.add_linef("End byte address of %s_PGCI_LUs table: %d", n.upper, signed32(ut.end_address));
  for (std::size_t i = 1; i <= ut.pointers.size(); ++i) {
    const LanguageUnitPointer& p = ut.pointers[i - 1];
    l.add_linef("  %s Language Code %zu: %s", n.menus, i, code_value(p.code).c_str());
    l.add_linef("  %s Existence %zu: %x", n.menus, i, p.existence);
    l.add_linef("  %s Language Start Address %zu: %d", n.menus, i, signed32(p.start));
  }
  if (ut.pointers.size() < ut.count)
    view_cut_line(c,
                  table_cut_text(t.prefix, *u.read,
                                 format("language unit search pointer %zu", ut.pointers.size() + 1),
                                 pointer_at(ut.pointers.size() + 1)));
}

void disassemble_pgci_ut(IfoContext& c, const IfoTable& t) {
  const MenuNames& n = names_of(t);
  UnitTable u = unit_table(c, t);
  const PgciUt& ut = u.table;
  const std::string section = format("%s_pgci_ut", n.lower);
  if (ut.header_inside) {
    SectionWriter out(c, section);
    ShortText key(n.lower);
    const std::size_t lower = key.size();
    out.put_decimal(key.add("_lu_ns"), ut.count);
    key.cut(lower);
    out.put_decimal(key.add("_pgci_lu_ea"), signed32(ut.end_address));
    for (std::size_t i = 1; i <= ut.pointers.size(); ++i) {
      const LanguageUnitPointer& p = ut.pointers[i - 1];
      key.cut(lower);
      key.add("_lu_srp").decimal(static_cast<std::int64_t>(i), 2).add('_');
      const std::size_t pointer = key.size();
      out.put(key.add("lcd"), code_value(p.code));
      key.cut(pointer);
      ShortText existence;
      out.put(key.add("exst"), existence.hex(p.existence, 2));
      key.cut(pointer);
      out.put_decimal(key.add("lu_sa"), signed32(p.start));
    }
  }
  report_pgci_ut(c, t);
}

void report_pgci_ut(IfoContext& c, const IfoTable& t) {
  // The header and the pointers alone: no chain is read for what is said here.
  const TableBytes& read = state_of(c, t).table;
  Bytes table = read.data();
  if (table.size() < kChainListHeader)
    return report_cut_table(c, table_cut_text(t.prefix, read, "the table header", 0));
  const std::size_t count = ByteReader(table).u16_at(0);
  const std::size_t inside = entries_inside(table, kChainListHeader, count, kSearchPointer);
  if (inside < count)
    report_cut_table(
        c, table_cut_text(t.prefix, read, format("language unit search pointer %zu", inside + 1),
                          pointer_at(inside + 1)));
}

void assemble_pgci_ut(IfoContext& c, const IfoTable& t) {
  const MenuNames& n = names_of(t);
  PgciUnitTableState& st = state_of(c, t);
  st.units.clear();
  const std::string ut_section = format("%s_pgci_ut", n.lower);
  const std::string lu_section = format("%s_lu", n.lower);
  const std::string count_key = format("%s_lu_ns", n.lower);

  // Without a unit count the side has no menu table, and that is no error.
  auto ns = lookup_value(c, ut_section, count_key);
  if (!ns) return;
  std::uint16_t count = read_count16(c, ut_section, count_key, *ns);

  // A missing code, flag, chain count or category stops the table there; it
  // keeps the units and chains read before, and its counts say so.
  // Each key is built in place on the unit's start (a unit table may name thousands).
  ShortText key(n.lower);
  key.add("_lu_srp");
  const std::size_t srp = key.size();
  for (std::size_t i = 1; i <= count; ++i) {
    key.cut(srp);
    key.decimal(static_cast<std::int64_t>(i), 2).add('_');
    const std::size_t unit_key = key.size();
    AssembledLanguageUnit unit;
    auto lcd = lookup_value(c, ut_section, key.add("lcd"));
    key.cut(unit_key);
    if (!lcd) {
      c.shell.message_box(
          format("%s_PGCI_UT is missing AN %s_lu_srpnn_lcd statuement (in [%s]: %slcd)", n.upper,
                 n.lower, ut_section.c_str(), key.str().c_str()),
          kFormatCaption, MessageType::ok);
      return;
    }
    read_code(*lcd, unit.code);
    auto exst = lookup_value(c, ut_section, key.add("exst"));
    key.cut(unit_key);
    if (!exst) {
      c.shell.message_box(
          format("%s_PGCI_UT is missing an %s_lu_srpnn_exst statuement (in [%s]: %sexst)", n.upper,
                 n.lower, ut_section.c_str(), key.str().c_str()),
          kFormatCaption, MessageType::ok);
      return;
    }
    unit.existence = parse_hex_pair(*exst);
    st.units.push_back(unit);
  }
  // The start address of each unit given keys of its own, and its index.
  std::unordered_map<std::string, int> own;

  const std::string prefix = format("%s_pgc_", n.lower);
  const std::string cat_key = format("%s_lui_pgc_cat", n.lower);
  auto missing = [&](std::string_view what, std::string_view where) {
    c.shell.message_box(format("%s_LU: is missing the %s statement (in %s)", n.upper,
                               std::string(what).c_str(), section_place(where).c_str()),
                        kFormatCaption, MessageType::ok);
  };
  const std::string sa_key = format("%s_lui_pgc_pgci_sa", n.lower);
  ShortText count_of(n.lower), start_of(n.lower), section(n.lower);
  const std::size_t count_stem = count_of.add("_lui").size();
  const std::size_t start_stem = start_of.add("_lu_srp").size();
  const std::size_t section_stem = section.add("_lu").size();
  for (std::size_t i = 1; i <= st.units.size(); ++i) {
    AssembledLanguageUnit& unit = st.units[i - 1];
    const auto number = static_cast<std::int64_t>(i);
    count_of.cut(count_stem);
    count_of.decimal(number, 2).add("_pgci_srp_ns");
    start_of.cut(start_stem);
    auto start = lookup_value(c, ut_section, start_of.decimal(number, 2).add("_lu_sa"));
    auto chains = lookup_value(c, lu_section, count_of);
    if (!chains) {
      // A unit named by an earlier pointer, as the disassembly writes it.
      if (auto it = start ? own.find(*start) : own.end(); it != own.end()) {
        unit.same_as = it->second;
        continue;
      }
      missing(count_of, lu_section);
      return;
    }
    if (start) own.emplace(*start, static_cast<int>(i - 1));
    std::uint16_t m = read_count16(c, lu_section, count_of, *chains);
    // The start address of each chain of the unit given keys of its own, and its index.
    std::unordered_map<std::string, int> own_chain;
    section.cut(section_stem);
    section.decimal(number, 2).add('_');
    const std::size_t unit_section = section.size();
    for (std::size_t j = 1; j <= m; ++j) {
      section.cut(unit_section);
      section.decimal(static_cast<std::int64_t>(j), 2);
      auto cat = lookup_value(c, section, cat_key);
      if (!cat) {
        missing(cat_key, section);
        return;
      }
      auto chain_sa = lookup_value(c, section, sa_key);
      // A chain with nothing but its category and start address shares an earlier one's record.
      if (c.ifo.list_file.key_count(section) == 2 && chain_sa)
        if (auto it = own_chain.find(*chain_sa); it != own_chain.end()) {
          unit.chains.push_back({parse_hex_number(*cat), {}, it->second});
          continue;
        }
      if (chain_sa) own_chain.emplace(*chain_sa, static_cast<int>(unit.chains.size()));
      unit.chains.push_back(assemble_chain(c, parse_hex_number(*cat), section, prefix));
    }
  }
}

TableSize size_pgci_ut(IfoContext& c, const IfoTable& t) {
  const PgciUnitTableState& st = state_of(c, t);
  if (st.units.empty()) return {};
  std::size_t bytes = kChainListHeader + kSearchPointer * st.units.size();
  for (std::size_t i = 0; i < st.units.size(); ++i)
    if (!shares_earlier_unit(st.units, i)) bytes += chain_list_size(st.units[i].chains);
  return table_size(static_cast<std::uint32_t>(bytes));
}

void write_pgci_ut(IfoContext& c, const IfoTable& t, ByteWriter& out) {
  PgciUnitTableState& st = state_of(c, t);
  if (st.units.empty()) return;
  out.u16(static_cast<std::uint16_t>(st.units.size()));
  out.u16(0);
  out.u32(size_pgci_ut(c, t).bytes - 1);
  std::size_t at = kChainListHeader + kSearchPointer * st.units.size();
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < st.units.size(); ++i) {
    const AssembledLanguageUnit& unit = st.units[i];
    const bool shared = shares_earlier_unit(st.units, i);
    starts.push_back(shared ? starts[static_cast<std::size_t>(unit.same_as)] : at);
    out.bytes(unit.code);
    out.u8(0);
    out.u8(unit.existence);
    out.u32(static_cast<std::uint32_t>(starts.back()));
    if (!shared) at += chain_list_size(unit.chains);
  }
  for (std::size_t i = 0; i < st.units.size(); ++i)
    if (!shares_earlier_unit(st.units, i)) write_chain_list(out, st.units[i].chains);
  pad_to_sector(out);
  st.units.clear();
}

// ---- The language units ------------------------------------------------------

void view_pgci_lu_header(IfoContext& c, const IfoTable& t) {
  // The pointers' start addresses alone, up to the first unit that has one: the contents
  // page needs no chain read, nor the thousands of pointers of a hostile table.
  Bytes table = state_of(c, t).table.data();
  const ByteReader r(table);
  const std::size_t inside = entries_inside(table, kChainListHeader, r.u16_at(0), kSearchPointer);
  bool defined = false;
  for (std::size_t i = 1; i <= inside && !defined; ++i) defined = r.u32_at(pointer_at(i) + 4) != 0;
  c.listing.add_line(defined ? t.title_line : t.absent_line);
}

void view_pgci_lu(IfoContext& c, const IfoTable& t) {
  const MenuNames& n = names_of(t);
  UnitTable u = unit_table(c, t);
  const PgciUt& ut = u.table;
  Listing& l = c.listing;
  l.clear();
  if (n.unit_count_line) l.add_linef("There are %u LU PGCs", unsigned{ut.count});
  for (std::size_t i = 1; i <= ut.refs.size(); ++i) {
    const LanguageUnitRef& ref = ut.refs[i - 1];
    const std::uint32_t start = ut.pointers[i - 1].start;
    switch (ref.read) {
      case UnitRead::undefined:
        l.add_linef("Language Unit %zu is not define.", i);
        continue;
      case UnitRead::beyond:
        view_cut_line(c, table_cut_text(t.prefix, *u.read, format("language unit %zu", i), start));
        continue;
      case UnitRead::shared:
        l.add_linef("Language Unit %zu is that of language unit %zu", i, ref.first);
        continue;
      case UnitRead::over:
        view_cut_line(c, overlap_text(t, i));
        return;
      case UnitRead::own:
        break;
    }
    const ChainList& lu = ut.units[ref.unit].chains;
    l.add_linef("LU %zu Number of %s_PGCI_SRP: %u", i, n.upper, unsigned{lu.count});
    l.add_linef("LU %zu End byte address of %s_LU_EA table: %d", i, n.upper,
                signed32(lu.end_address));
    for (std::size_t j = 1; j <= lu.pointers.size(); ++j) {
      const PgciSearchPointer& sp = lu.pointers[j - 1];
      l.add_linef("  %s_PGC Category %zu: %x", n.upper, j, sp.category);
      l.add_linef("  %s_PGCI byte address %zu: %d", n.upper, j, signed32(sp.offset));
      if (sp.shares)
        l.add_linef("    PGCI %zu is that of search pointer %zu", j, sp.shares);
      else
        view_pgc(c, kIndent, lu.chains[sp.chain]);
    }
    if (lu.over) {
      view_cut_line(c, overlap_text(t, i));
      return;
    }
    if (lu.inside < lu.count)
      view_cut_line(c, table_cut_text(t.prefix, *u.read,
                                      format("chain search pointer %zu of language unit %zu",
                                             lu.inside + 1, i),
                                      start + pointer_at(lu.inside + 1)));
  }
  if (ut.pointers.size() < ut.count)
    view_cut_line(c,
                  table_cut_text(t.prefix, *u.read,
                                 format("language unit search pointer %zu", ut.pointers.size() + 1),
                                 pointer_at(ut.pointers.size() + 1)));
}

void disassemble_pgci_lu(IfoContext& c, const IfoTable& t) {
  const MenuNames& n = names_of(t);
  UnitTable u = unit_table(c, t);
  const PgciUt& ut = u.table;
  const std::string section = format("%s_lu", n.lower);
  const std::string prefix = format("%s_pgc_", n.lower);
  // Units that are not defined are left out; the others keep their numbers. A unit that
  // another pointer named first is left out too: its start address, the same as that
  // unit's, tells the assembly to write the unit once for both.
  SectionWriter units(c, section);
  for (std::size_t i = 1; i <= ut.refs.size(); ++i) {
    const LanguageUnitRef& ref = ut.refs[i - 1];
    if (ref.read != UnitRead::own) continue;
    const ChainList& lu = ut.units[ref.unit].chains;
    ShortText key(n.lower);
    key.add("_lui").decimal(static_cast<std::int64_t>(i), 2);
    const std::size_t unit = key.size();
    units.put_decimal(key.add("_pgci_srp_ns"), lu.count);
    key.cut(unit);
    units.put_decimal(key.add("_lu_ea"), signed32(lu.end_address));
    ShortText cat_key(n.lower), sa_key(n.lower);
    cat_key.add("_lui_pgc_cat");
    sa_key.add("_lui_pgc_pgci_sa");
    ShortText chain;
    for (std::size_t j = 1; j <= lu.pointers.size(); ++j) {
      const PgciSearchPointer& sp = lu.pointers[j - 1];
      chain.cut(0);
      add_chain_section(chain, n, i, j);
      ShortText category;
      put_value(c, chain, cat_key, category.hex(sp.category, 8));
      put_decimal(c, chain, sa_key, signed32(sp.offset));
      if (!sp.shares) write_pgc_keys(c, lu.chains[sp.chain], prefix, chain);
    }
  }
  report_units(c, t, u);
}

void report_pgci_lu(IfoContext& c, const IfoTable& t) {
  UnitTable u = unit_table(c, t);
  report_units(c, t, u);
  if (c.reads) c.reads->pgci_ut[domain_index(t.domain)] = std::move(u.table);
}

}  // namespace quillon
