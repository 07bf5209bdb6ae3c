#include "ifo/chains/table_bytes.h"

#include <algorithm>

#include "platform/bytes.h"
#include "platform/format.h"

namespace quillon {

std::vector<std::uint8_t> read_table_bytes(const ByteSource& in, std::uint64_t offset,
                                           std::size_t header_size, std::size_t ea_at) {
  const std::uint64_t length = in.length();
  const std::uint64_t available = offset < length ? length - offset : 0;
  std::vector<std::uint8_t> table(static_cast<std::size_t>(
      std::min<std::uint64_t>(std::max<std::size_t>(header_size, ea_at + 4), available)));
  long long got = in.read_at(offset, table);
  table.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  const std::uint64_t declared = std::uint64_t{get_be32(table, ea_at)} + 1;
  if (table.size() < ea_at + 4 || declared <= table.size()) return table;
  // The rest of the body, bounded by the file, so a hostile end address costs nothing.
  const std::size_t head = table.size();
  table.resize(static_cast<std::size_t>(std::min(declared, available)));
  got = in.read_at(offset + head, std::span(table).subspan(head));
  table.resize(head + (got > 0 ? static_cast<std::size_t>(got) : 0));
  return table;
}

std::string table_cut_text(std::string_view name, std::size_t size, std::string_view what,
                           std::size_t at) {
  return format("%.*s: The table ends after %zu bytes; %.*s at byte %zu lies beyond it",
                static_cast<int>(name.size()), name.data(), size, static_cast<int>(what.size()),
                what.data(), at);
}

void report_cut_table(IfoContext& c, const std::string& text) {
  c.shell.message_box(text, "IFO disassembler error!", MessageType::ok);
}

}  // namespace quillon
