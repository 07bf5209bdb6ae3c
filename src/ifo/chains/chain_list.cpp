#include "ifo/chains/chain_list.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "ifo/chains/pgc.h"
#include "ifo/table_bytes.h"
#include "ifo/values.h"
#include "platform/format.h"

namespace quillon {

void view_chain_list_header(IfoContext& c, const IfoTable& t, TableBytes& table) {
  table = TableBytes{};
  std::uint32_t sa = table_start_sector(c, t);
  if (sa == 0) {
    c.listing.add_line(t.absent_line);
    return;
  }
  table = read_table(c, sa, kChainListHeader, 4);
  c.listing.add_line(t.title_line);
}

ChainWalk::Step ChainWalk::step(Bytes data, std::uint32_t offset, std::size_t base, std::size_t n,
                                std::size_t& first) {
  const std::uint64_t at = std::uint64_t{base} + offset;
  if (auto it = walked_.find(at); it != walked_.end()) {
    first = it->second;
    return Step::shared;
  }
  const std::size_t cost = pgc_extent(data, offset);
  if (cost > left_) return Step::over;
  left_ -= cost;
  walked_.emplace(at, n);
  return Step::walk;
}

ChainList read_chain_list(Bytes data, std::size_t base, ChainWalk& walk) {
  ChainList list;
  ByteReader r(data);
  list.count = r.u16_at(0);
  list.end_address = r.u32_at(4);
  list.inside = entries_inside(data, kChainListHeader, list.count, kSearchPointer);
  // Every pointer inside is kept unless one lies over chains read before, which ends the
  // table (the chains are not reserved: thousands of pointers may name one).
  list.pointers.reserve(list.inside);
  for (std::size_t n = 1; n <= list.inside; ++n) {
    const std::size_t at = kChainListHeader + kSearchPointer * (n - 1);
    PgciSearchPointer p{.category = r.u32_at(at), .offset = r.u32_at(at + 4)};
    std::size_t first = 0;
    ChainWalk::Step step = walk.step(data, p.offset, base, n, first);
    if (step == ChainWalk::Step::over) {
      list.over = true;
      break;
    }
    if (step == ChainWalk::Step::shared) {
      p.shares = first;
      p.chain = list.pointers[first - 1].chain;
    } else {
      p.chain = list.chains.size();
      list.chains.push_back(read_pgc(data, p.offset));
    }
    list.pointers.push_back(p);
  }
  return list;
}

std::size_t entries_inside(Bytes data, std::size_t first, std::size_t count, std::size_t size) {
  if (first > data.size()) return 0;
  return std::min(count, (data.size() - first) / size);
}

std::uint16_t read_count16(IfoContext& c, std::string_view section, std::string_view key,
                           std::string_view value) {
  constexpr std::int64_t kMax = std::numeric_limits<std::uint16_t>::max();
  std::int64_t n = read_decimal(value);
  if (n >= 0 && n <= kMax) return static_cast<std::uint16_t>(n);
  std::int64_t held = n < 0 ? 0 : kMax;
  c.shell.message_box(
      format("In [%.*s] %.*s=%.*s does not fit its 16-bit field; %d are read",
             static_cast<int>(section.size()), section.data(), static_cast<int>(key.size()),
             key.data(), static_cast<int>(value.size()), value.data(), static_cast<int>(held)),
      "Illegal source format!", MessageType::ok);
  return static_cast<std::uint16_t>(held);
}

AssembledChain assemble_chain(IfoContext& c, std::uint32_t category, std::string_view section,
                              std::string_view key_prefix) {
  AssembledChain chain;
  chain.category = category;
  assemble_pgc(c, section, key_prefix);
  chain.record.assign(layout_pgc(c), 0);
  copy_pgc(c, chain.record);
  return chain;
}

namespace {
// True when chain i shares the record of a chain before it, so its record is not written.
bool shares_earlier(const std::vector<AssembledChain>& chains, std::size_t i) {
  return chains[i].same_as >= 0 && static_cast<std::size_t>(chains[i].same_as) < i;
}
}  // namespace

std::size_t chain_list_size(const std::vector<AssembledChain>& chains) {
  std::size_t size = kChainListHeader + kSearchPointer * chains.size();
  for (std::size_t i = 0; i < chains.size(); ++i)
    if (!shares_earlier(chains, i)) size += chains[i].record.size();
  return size;
}

void write_chain_list(ByteWriter& out, const std::vector<AssembledChain>& chains) {
  out.u16(static_cast<std::uint16_t>(chains.size()));
  out.u16(0);
  out.u32(static_cast<std::uint32_t>(chain_list_size(chains) - 1));
  std::size_t at = kChainListHeader + kSearchPointer * chains.size();
  std::vector<std::size_t> offsets;
  offsets.reserve(chains.size());
  for (std::size_t i = 0; i < chains.size(); ++i) {
    const bool shared = shares_earlier(chains, i);
    offsets.push_back(shared ? offsets[static_cast<std::size_t>(chains[i].same_as)] : at);
    out.u32(chains[i].category);
    out.u32(static_cast<std::uint32_t>(offsets.back()));
    if (!shared) at += chains[i].record.size();
  }
  for (std::size_t i = 0; i < chains.size(); ++i)
    if (!shares_earlier(chains, i)) out.bytes(chains[i].record);
}

}  // namespace quillon
