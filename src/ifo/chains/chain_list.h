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
#include <vector>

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

// A two-character code as it stands, up to its first zero byte.
std::string code_text(Bytes code);

// A count read from the list file for a 16-bit field: a value beyond what the
// field holds is cut to it after one message naming section, key and value.
std::uint16_t read_count16(IfoContext& c, std::string_view section, std::string_view key,
                           const std::string& value);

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
