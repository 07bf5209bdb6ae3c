#include "ifo/chains/pgci_ut.h"

#include <string>
#include <unordered_map>

#include "ifo/chains/chain_list.h"
#include "ifo/chains/pgc.h"
#include "ifo/list_file.h"
#include "ifo/table_bytes.h"
#include "ifo/table_writer.h"
#include "ifo/values.h"
#include "platform/format.h"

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

// The unit table as read, its unit count and the search pointers inside it.
struct UnitTable {
  const TableBytes* read = nullptr;
  Bytes bytes;
  std::size_t count = 0;
  std::size_t inside = 0;
  std::uint32_t unit_start(std::size_t n) const {
    return ByteReader(bytes).u32_at(pointer_at(n) + 4);
  }
};

UnitTable unit_table(IfoContext& c, const IfoTable& t) {
  UnitTable u;
  u.read = &state_of(c, t).table;
  u.bytes = u.read->data();
  u.count = ByteReader(u.bytes).u16_at(0);
  u.inside = entries_inside(u.bytes, kChainListHeader, u.count, kSearchPointer);
  return u;
}

// A language unit: from its start to the end of the unit table that holds it.
struct LanguageUnit {
  Bytes bytes;
  std::size_t chains = 0;
  std::size_t inside = 0;
};

LanguageUnit language_unit(const UnitTable& u, std::uint32_t start) {
  LanguageUnit lu;
  lu.bytes = u.bytes.subspan(start);
  ByteReader r(lu.bytes);
  lu.chains = r.u16_at(0);
  lu.inside = entries_inside(lu.bytes, kChainListHeader, lu.chains, kSearchPointer);
  return lu;
}

std::string overlap_text(const IfoTable& t, std::size_t i) {
  return format(
      "%s: the chains of language unit %zu lie over chains shown before; it and the units "
      "after it are not followed",
      t.prefix, i);
}

// Search pointers that name one unit share it: it is shown, disassembled and written once.
class UnitsSeen {
 public:
  // 0 for a unit not seen before (now remembered as unit i), else the unit that had it first.
  std::size_t first(std::uint32_t start, std::size_t i) {
    auto [it, added] = seen_.emplace(start, i);
    return added ? 0 : it->second;
  }

 private:
  std::unordered_map<std::uint32_t, std::size_t> seen_;
};

// True when unit i is written as an earlier unit's, which another pointer names too.
bool shares_earlier_unit(const std::vector<AssembledLanguageUnit>& units, std::size_t i) {
  return units[i].same_as >= 0 && static_cast<std::size_t>(units[i].same_as) < i;
}

// True when the unit's header lies inside the unit table.
bool unit_header_inside(const UnitTable& u, std::uint32_t start) {
  return start <= u.bytes.size() && u.bytes.size() - start >= kChainListHeader;
}

}  // namespace

// ---- The unit table ----------------------------------------------------------

void view_pgci_ut_header(IfoContext& c, const IfoTable& t) {
  view_chain_list_header(c, t, state_of(c, t).table);
}

void view_pgci_ut(IfoContext& c, const IfoTable& t) {
  const MenuNames& n = names_of(t);
  UnitTable u = unit_table(c, t);
  Listing& l = c.listing;
  l.clear();
  if (u.bytes.size() < kChainListHeader) {
    view_cut_line(c, table_cut_text(t.prefix, *u.read, "the table header", 0));
    return;
  }
  ByteReader r(u.bytes);
  l.add_linef("Number of %s_PGCI_LUs: %zu", n.upper, u.count);
  l.add_linef("End byte address of %s_PGCI_LUs table: %d", n.upper, signed32(r.u32_at(4)));
  for (std::size_t i = 1; i <= u.inside; ++i) {
    std::size_t at = pointer_at(i);
    l.add_linef("  %s Language Code %zu: %s", n.menus, i, code_text(r.bytes_at(at, 2)).c_str());
    l.add_linef("  %s Existence %zu: %x", n.menus, i, r.u8_at(at + 3));
    l.add_linef("  %s Language Start Address %zu: %d", n.menus, i, signed32(r.u32_at(at + 4)));
  }
  if (u.inside < u.count)
    view_cut_line(c, table_cut_text(t.prefix, *u.read,
                                    format("language unit search pointer %zu", u.inside + 1),
                                    pointer_at(u.inside + 1)));
}

void disassemble_pgci_ut(IfoContext& c, const IfoTable& t) {
  const MenuNames& n = names_of(t);
  UnitTable u = unit_table(c, t);
  const std::string section = format("%s_pgci_ut", n.lower);
  if (u.bytes.size() < kChainListHeader) {
    report_cut_table(c, table_cut_text(t.prefix, *u.read, "the table header", 0));
    return;
  }
  ByteReader r(u.bytes);
  put_valuef(c, section, format("%s_lu_ns", n.lower), "%zu", u.count);
  put_valuef(c, section, format("%s_pgci_lu_ea", n.lower), "%d", signed32(r.u32_at(4)));
  for (std::size_t i = 1; i <= u.inside; ++i) {
    std::size_t at = pointer_at(i);
    std::string key = format("%s_lu_srp%02zu_", n.lower, i);
    put_value(c, section, key + "lcd", code_value(r.bytes_at(at, 2)));
    put_valuef(c, section, key + "exst", "%02x", r.u8_at(at + 3));
    put_valuef(c, section, key + "lu_sa", "%d", signed32(r.u32_at(at + 4)));
  }
  if (u.inside < u.count)
    report_cut_table(c, table_cut_text(t.prefix, *u.read,
                                       format("language unit search pointer %zu", u.inside + 1),
                                       pointer_at(u.inside + 1)));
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
  for (std::size_t i = 1; i <= count; ++i) {
    std::string key = format("%s_lu_srp%02zu_", n.lower, i);
    AssembledLanguageUnit unit;
    auto lcd = lookup_value(c, ut_section, key + "lcd");
    if (!lcd) {
      c.shell.message_box(
          format("%s_PGCI_UT is missing AN %s_lu_srpnn_lcd statuement", n.upper, n.lower),
          kFormatCaption, MessageType::ok);
      return;
    }
    read_code(*lcd, unit.code);
    auto exst = lookup_value(c, ut_section, key + "exst");
    if (!exst) {
      c.shell.message_box(
          format("%s_PGCI_UT is missing an %s_lu_srpnn_exst statuement", n.upper, n.lower),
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
  auto missing = [&](const std::string& key) {
    c.shell.message_box(format("%s_LU: is missing the %s statement", n.upper, key.c_str()),
                        kFormatCaption, MessageType::ok);
  };
  for (std::size_t i = 1; i <= st.units.size(); ++i) {
    AssembledLanguageUnit& unit = st.units[i - 1];
    std::string key = format("%s_lui%02zu_pgci_srp_ns", n.lower, i);
    auto start = lookup_value(c, ut_section, format("%s_lu_srp%02zu_lu_sa", n.lower, i));
    auto chains = lookup_value(c, lu_section, key);
    if (!chains) {
      // A unit named by an earlier pointer, as the disassembly writes it.
      if (auto it = start ? own.find(*start) : own.end(); it != own.end()) {
        unit.same_as = it->second;
        continue;
      }
      missing(key);
      return;
    }
    if (start) own.emplace(*start, static_cast<int>(i - 1));
    std::uint16_t m = read_count16(c, lu_section, key, *chains);
    // The start address of each chain of the unit given keys of its own, and its index.
    std::unordered_map<std::string, int> own_chain;
    const std::string sa_key = format("%s_lui_pgc_pgci_sa", n.lower);
    for (std::size_t j = 1; j <= m; ++j) {
      std::string section = format("%s_lu%02zu_%02zu", n.lower, i, j);
      auto cat = lookup_value(c, section, cat_key);
      if (!cat) {
        missing(cat_key);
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
  UnitTable u = unit_table(c, t);
  bool defined = false;
  for (std::size_t i = 1; i <= u.inside && !defined; ++i) defined = u.unit_start(i) != 0;
  c.listing.add_line(defined ? t.title_line : t.absent_line);
}

void view_pgci_lu(IfoContext& c, const IfoTable& t) {
  const MenuNames& n = names_of(t);
  UnitTable u = unit_table(c, t);
  Listing& l = c.listing;
  l.clear();
  if (n.unit_count_line) l.add_linef("There are %zu LU PGCs", u.count);
  ChainWalk walk(u.bytes);
  UnitsSeen seen;
  for (std::size_t i = 1; i <= u.inside; ++i) {
    std::uint32_t start = u.unit_start(i);
    if (start == 0) {
      l.add_linef("Language Unit %zu is not define.", i);
      continue;
    }
    if (!unit_header_inside(u, start)) {
      view_cut_line(c, table_cut_text(t.prefix, *u.read, format("language unit %zu", i), start));
      continue;
    }
    if (std::size_t first = seen.first(start, i)) {
      l.add_linef("Language Unit %zu is that of language unit %zu", i, first);
      continue;
    }
    LanguageUnit lu = language_unit(u, start);
    if (!walk.take(kChainListHeader + kSearchPointer * lu.inside)) {
      view_cut_line(c, overlap_text(t, i));
      return;
    }
    ByteReader r(lu.bytes);
    l.add_linef("LU %zu Number of %s_PGCI_SRP: %zu", i, n.upper, lu.chains);
    l.add_linef("LU %zu End byte address of %s_LU_EA table: %d", i, n.upper, signed32(r.u32_at(4)));
    walk.next_list();
    for (std::size_t j = 1; j <= lu.inside; ++j) {
      std::size_t at = pointer_at(j);
      std::uint32_t offset = r.u32_at(at + 4);
      std::size_t first = 0;
      ChainWalk::Step step = walk.step(lu.bytes, offset, start, j, first);
      if (step == ChainWalk::Step::over) {
        view_cut_line(c, overlap_text(t, i));
        return;
      }
      l.add_linef("  %s_PGC Category %zu: %x", n.upper, j, r.u32_at(at));
      l.add_linef("  %s_PGCI byte address %zu: %d", n.upper, j, signed32(offset));
      if (step == ChainWalk::Step::shared)
        l.add_linef("    PGCI %zu is that of search pointer %zu", j, first);
      else
        view_pgc(c, kIndent, lu.bytes, offset);
    }
    if (lu.inside < lu.chains)
      view_cut_line(c, table_cut_text(t.prefix, *u.read,
                                      format("chain search pointer %zu of language unit %zu",
                                             lu.inside + 1, i),
                                      start + pointer_at(lu.inside + 1)));
  }
  if (u.inside < u.count)
    view_cut_line(c, table_cut_text(t.prefix, *u.read,
                                    format("language unit search pointer %zu", u.inside + 1),
                                    pointer_at(u.inside + 1)));
}

void disassemble_pgci_lu(IfoContext& c, const IfoTable& t) {
  const MenuNames& n = names_of(t);
  UnitTable u = unit_table(c, t);
  const std::string section = format("%s_lu", n.lower);
  const std::string prefix = format("%s_pgc_", n.lower);
  // Units that are not defined are left out; the others keep their numbers. A unit that
  // another pointer named first is left out too: its start address, the same as that
  // unit's, tells the assembly to write the unit once for both.
  ChainWalk walk(u.bytes);
  UnitsSeen seen;
  for (std::size_t i = 1; i <= u.inside; ++i) {
    std::uint32_t start = u.unit_start(i);
    if (start == 0) continue;
    if (!unit_header_inside(u, start)) {
      report_cut_table(c, table_cut_text(t.prefix, *u.read, format("language unit %zu", i), start));
      continue;
    }
    if (seen.first(start, i)) continue;
    LanguageUnit lu = language_unit(u, start);
    if (!walk.take(kChainListHeader + kSearchPointer * lu.inside)) {
      report_cut_table(c, overlap_text(t, i));
      return;
    }
    ByteReader r(lu.bytes);
    put_valuef(c, section, format("%s_lui%02zu_pgci_srp_ns", n.lower, i), "%zu", lu.chains);
    put_valuef(c, section, format("%s_lui%02zu_lu_ea", n.lower, i), "%d", signed32(r.u32_at(4)));
    walk.next_list();
    for (std::size_t j = 1; j <= lu.inside; ++j) {
      std::size_t at = pointer_at(j);
      std::uint32_t offset = r.u32_at(at + 4);
      std::size_t first = 0;
      ChainWalk::Step step = walk.step(lu.bytes, offset, start, j, first);
      if (step == ChainWalk::Step::over) {
        report_cut_table(c, overlap_text(t, i));
        return;
      }
      std::string chain = format("%s_lu%02zu_%02zu", n.lower, i, j);
      put_valuef(c, chain, format("%s_lui_pgc_cat", n.lower), "%08x", r.u32_at(at));
      put_valuef(c, chain, format("%s_lui_pgc_pgci_sa", n.lower), "%d", signed32(offset));
      if (step == ChainWalk::Step::walk) disassemble_pgc(c, lu.bytes, offset, prefix, chain);
    }
    if (lu.inside < lu.chains)
      report_cut_table(c, table_cut_text(t.prefix, *u.read,
                                         format("chain search pointer %zu of language unit %zu",
                                                lu.inside + 1, i),
                                         start + pointer_at(lu.inside + 1)));
  }
}

}  // namespace quillon
