#pragma once
// What the title chain table and the menu language units share: both are a
// chain list (a count, a reserved word, an end address, one 8-byte search
// pointer per chain, then the chain records back to back), assembled chain by
// chain and written with offsets laid out afresh. The tables themselves are
// read whole with ifo/table_bytes.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ifo/chains/pgc.h"
#include "ifo/ifo_context.h"
#include "ifo/ifo_table.h"
#include "platform/bytes.h"
#include "session/ifo_state.h"

namespace quillon {

inline constexpr std::size_t kChainListHeader = 8;
inline constexpr std::size_t kSearchPointer = 8;

// The contents-page step of a chain list table: reads it whole (up to its end
// address, never past the file) into table and adds its title line, or its
// absent line when the management table gives it no start sector.
void view_chain_list_header(IfoContext& c, const IfoTable& t, TableBytes& table);

// How many of the count entries of size bytes each, from offset first, lie
// inside the data; the view or disassembler then says where the data is cut.
std::size_t entries_inside(Bytes data, std::size_t first, std::size_t count, std::size_t size);

// Which chain records of a table are walked (shown or disassembled). A record that several
// search pointers name is walked once; the others say whose it is. Records lie apart in a
// table written as one, so the records walked cover the table's bytes about once: past twice
// (room for a count or two that claims too much), the rest lie over records walked before
// (a hostile table, whose walk would cost the square of its size) and are not walked.
class ChainWalk {
 public:
  explicit ChainWalk(Bytes table) : left_(2 * table.size()) {}
  enum class Step : std::uint8_t { walk, shared, over };
  // For search pointer n naming the record at data[offset], at byte base + offset of the
  // table; first is then the pointer that named it first (for shared).
  Step step(Bytes data, std::uint32_t offset, std::size_t base, std::size_t n, std::size_t& first);
  // The records of the next list (a language unit) are shared only within it; the bytes
  // walked still count against the one table.
  void next_list() { walked_.clear(); }
  // Counts bytes walked besides the records (a language unit's pointers); false, taking
  // nothing, when they lie over what was walked before.
  bool take(std::size_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  std::unordered_map<std::uint64_t, std::size_t> walked_;
  std::size_t left_;
};

// A search pointer of a chain list and the chain it names.
struct PgciSearchPointer {
  std::uint32_t category = 0;
  std::uint32_t offset = 0;  // of the chain's record from the list's start
  std::size_t chain = 0;     // the record among the list's chains
  std::size_t shares = 0;    // 0, or the pointer (from 1) that named the same record first

  bool operator==(const PgciSearchPointer&) const = default;
};

// A chain list as read: its header, the search pointers inside the table, and each record
// they name, read once.
struct ChainList {
  std::uint16_t count = 0;
  std::uint32_t end_address = 0;
  std::size_t inside = 0;                   // pointers inside the table, at most count
  std::vector<PgciSearchPointer> pointers;  // those read, in order
  std::vector<Pgc> chains;
  // The pointer after the last one read names a record over records read before: it and
  // the pointers after it are not read.
  bool over = false;

  bool operator==(const ChainList&) const = default;
};

// The chain list at data[0] (at byte base of its table), its header inside data; the
// records walked count against walk.
ChainList read_chain_list(Bytes data, std::size_t base, ChainWalk& walk);

// A count read from the list file for a 16-bit field: a value beyond what the
// field holds is cut to it after one message naming section, key and value.
std::uint16_t read_count16(IfoContext& c, std::string_view section, std::string_view key,
                           std::string_view value);

// One chain from its section: assemble_pgc, layout_pgc, copy_pgc into a
// zeroed record of the laid-out size.
AssembledChain assemble_chain(IfoContext& c, std::uint32_t category, std::string_view section,
                              std::string_view key_prefix);

// Bytes of the chain list as written: header, pointers, records.
std::size_t chain_list_size(const std::vector<AssembledChain>& chains);
// Appends the chain list: the count, its end address, each pointer with the
// record's offset from the list's start, then the records.
void write_chain_list(ByteWriter& out, const std::vector<AssembledChain>& chains);

}  // namespace quillon
