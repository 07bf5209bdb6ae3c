#include "ifo/chains/vts_pgcit.h"

#include <algorithm>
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
#include "session/pgc_assembly.h"

namespace quillon {

namespace {

constexpr const char* kSection = "vts_pgcit";
constexpr const char* kCaption = "Statement missing in vts_pgciti";
constexpr const char* kKeyPrefix = "vts_pgc_";
constexpr std::uint16_t kIndent = 5;

std::size_t pointer_at(std::size_t n) {
  return kChainListHeader + kSearchPointer * (n - 1);
}

std::string over_text(const IfoTable& t, std::size_t n) {
  return format(
      "%s: the chain of search pointer %zu lies over chains shown before; it and the chains after "
      "it are not followed",
      t.prefix, n);
}

// What the disassembly says about the table: where it or a chain in it is cut.
void report_vts_pgcit(IfoContext& c, const IfoTable& t, const VtsPgcit& p) {
  const TableBytes& read = c.ifo.vts_pgcit.table;
  if (!p.header_inside)
    return report_cut_table(c, table_cut_text(t.prefix, read, "the table header", 0));
  const ChainList& list = p.list;
  for (std::size_t n = 1; n <= list.pointers.size(); ++n) {
    const Pgc& chain = list.chains[list.pointers[n - 1].chain];
    if (!list.pointers[n - 1].shares && pgc_reports(chain))
      report_pgc(c, chain, format("vts_pgcit%02zu", n));
  }
  if (list.over) return report_cut_table(c, over_text(t, list.pointers.size() + 1));
  if (list.inside < list.count)
    report_cut_table(c,
                     table_cut_text(t.prefix, read, format("search pointer %zu", list.inside + 1),
                                    pointer_at(list.inside + 1)));
}

}  // namespace

void view_vts_pgcit_header(IfoContext& c, const IfoTable& t) {
  view_chain_list_header(c, t, c.ifo.vts_pgcit.table);
}

VtsPgcit read_vts_pgcit(Bytes table) {
  VtsPgcit p;
  if (table.size() < kChainListHeader) return p;
  p.header_inside = true;
  ChainWalk walk(table);
  p.list = read_chain_list(table, 0, walk);
  return p;
}

VtsPgcit read_vts_pgcit(const ByteSource& file, std::uint32_t start_sector) {
  return read_vts_pgcit(read_table(file, start_sector, kChainListHeader, 4).data());
}

void view_vts_pgcit(IfoContext& c, const IfoTable& t) {
  const TableBytes& read = c.ifo.vts_pgcit.table;
  Listing& l = c.listing;
  l.clear();
  const VtsPgcit p = read_vts_pgcit(read.data());
  if (!p.header_inside) {
    view_cut_line(c, table_cut_text(t.prefix, read, "the table header", 0));
    return;
  }
  const ChainList& list = p.list;
  l.add_linef("Number of VTS_PGCI_SRP: %u", unsigned{list.count});
  l.add_linef("End byte address of VTS_PGCI table: %d", signed32(list.end_address));
  for (std::size_t n = 1; n <= list.pointers.size(); ++n) {
    const PgciSearchPointer& sp = list.pointers[n - 1];
    l.add_linef("  VTS_PGC Category %zu: %08x", n, sp.category);
    l.add_linef("  VTS_PGCI memory offset address %zu: %d", n, signed32(sp.offset));
    if (sp.shares) {
      l.add_linef("    Program Chain Information Table (PGCI) %zu is that of search pointer %zu", n,
                  sp.shares);
      continue;
    }
    l.add_linef("    Program Chain Information Table (PGCI) %zu", n);
    view_pgc(c, kIndent, list.chains[sp.chain]);
  }
  if (list.over) {
    view_cut_line(c, over_text(t, list.pointers.size() + 1));
    return;
  }
  if (list.inside < list.count)
    view_cut_line(c, table_cut_text(t.prefix, read, format("search pointer %zu", list.inside + 1),
                                    pointer_at(list.inside + 1)));
}

void disassemble_vts_pgcit(IfoContext& c, const IfoTable& t) {
  const VtsPgcit p = read_vts_pgcit(c.ifo.vts_pgcit.table.data());
  if (p.header_inside) {
    const ChainList& list = p.list;
    // The table's section is written between the chains' own: found once, not at each key.
    SectionWriter out(c, kSection);
    out.put_decimal("vts_pgci_srp_ns", list.count);
    out.put_decimal("vts_pgcit_ea", signed32(list.end_address));
    for (std::size_t n = 1; n <= list.pointers.size(); ++n) {
      const PgciSearchPointer& sp = list.pointers[n - 1];
      const auto number = static_cast<std::int64_t>(n);
      ShortText cat_key("vts_pgc_cat"), category;
      out.put(cat_key.decimal(number, 2), category.hex(sp.category, 8));
      ShortText sa_key("vts_pgci_sa");
      out.put_decimal(sa_key.decimal(number, 2), signed32(sp.offset));
      // A chain another pointer named first has its section there; the same start address
      // tells the assembly to write one record for both.
      if (!sp.shares) {
        ShortText chain("vts_pgcit");
        write_pgc_keys(c, list.chains[sp.chain], kKeyPrefix, chain.decimal(number, 2));
      }
    }
  }
  report_vts_pgcit(c, t, p);
}

void report_vts_pgcit(IfoContext& c, const IfoTable& t) {
  VtsPgcit p = read_vts_pgcit(c.ifo.vts_pgcit.table.data());
  report_vts_pgcit(c, t, p);
  if (c.reads) c.reads->vts_pgcit = std::move(p);
}

void assemble_vts_pgcit(IfoContext& c, const IfoTable&) {
  TitlePgciState& st = c.ifo.vts_pgcit;
  st.chains.clear();
  // A title set always has the table: without a count it is written empty.
  st.assembled = true;
  // Views into the list file: nothing below changes it.
  auto v = lookup_view_or_report(c, kSection, "vts_pgci_srp_ns", kCaption);
  if (!v) return;
  std::uint16_t count = read_count16(c, kSection, "vts_pgci_srp_ns", *v);
  // The start address of each chain that has a section of its own, and its index.
  std::unordered_map<std::string_view, int> own;
  ShortText cat_key("vts_pgc_cat"), sa_key("vts_pgci_sa"), section(kSection);
  const std::size_t cat_stem = cat_key.size(), sa_stem = sa_key.size(),
                    section_stem = section.size();
  for (std::size_t n = 1; n <= count; ++n) {
    const auto number = static_cast<std::int64_t>(n);
    cat_key.cut(cat_stem);
    sa_key.cut(sa_stem);
    section.cut(section_stem);
    std::uint32_t category = 0;
    if (auto cat = lookup_view_or_report(c, kSection, cat_key.decimal(number, 2), kCaption))
      category = parse_hex_number(*cat);
    section.decimal(number, 2);
    // A chain without a section of its own would report each of its keys; one
    // message says so instead, so a count far beyond the sections given stays
    // a few messages, not millions. Its record is what no key gives: a zeroed fixed part.
    auto start = lookup_view(c, kSection, sa_key.decimal(number, 2));
    if (c.ifo.list_file.key_count(section) == 0) {
      // A pointer to the record of a chain before it, as the disassembly writes it.
      if (auto it = start ? own.find(*start) : own.end(); it != own.end()) {
        st.chains.push_back({category, {}, it->second});
        continue;
      }
      c.shell.message_box(format("In [%s] the section [%s] is missing; chain %zu is left empty",
                                 kSection, section.str().c_str(), n),
                          std::string(kPgcMissingCaption), MessageType::ok);
      st.chains.push_back({category, std::vector<std::uint8_t>(PgcAssembly::kFixedSize, 0)});
      continue;
    }
    if (start) own.emplace(*start, static_cast<int>(st.chains.size()));
    st.chains.push_back(assemble_chain(c, category, section, kKeyPrefix));
  }
}

TableSize size_vts_pgcit(IfoContext& c, const IfoTable&) {
  const TitlePgciState& st = c.ifo.vts_pgcit;
  if (!st.assembled) return {};
  return table_size(static_cast<std::uint32_t>(chain_list_size(st.chains)));
}

void write_vts_pgcit(IfoContext& c, const IfoTable&, ByteWriter& out) {
  TitlePgciState& st = c.ifo.vts_pgcit;
  if (!st.assembled) return;
  write_chain_list(out, st.chains);
  pad_to_sector(out);
  st.chains.clear();
  st.assembled = false;
}

}  // namespace quillon
