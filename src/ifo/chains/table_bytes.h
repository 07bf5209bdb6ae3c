#pragma once
// The address tables as they lie in the IFO file shown: read whole, as long as
// their end address says, whatever that length, but never past the end of the
// file. A count or an offset that points beyond what was read is not followed:
// the views show what lies inside and one line saying where the table is cut,
// the disassemblers write the keys of what lies inside and say it in a message.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ifo/ifo_context.h"
#include "platform/file.h"

namespace quillon {

// The table at offset: its first header_size bytes, then up to its end address
// (the 32-bit field at ea_at) + 1 bytes in all, as many of them as the file holds.
std::vector<std::uint8_t> read_table_bytes(const ByteSource& in, std::uint64_t offset,
                                           std::size_t header_size, std::size_t ea_at);

// "NAME: The table ends after N bytes; WHAT at byte AT lies beyond it".
std::string table_cut_text(std::string_view name, std::size_t size, std::string_view what,
                           std::size_t at);
// The disassemblers' report of a cut table.
void report_cut_table(IfoContext& c, const std::string& text);

}  // namespace quillon
