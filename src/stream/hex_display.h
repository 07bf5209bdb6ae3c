#pragma once
#include "platform/bytes.h"
#include "session/session.h"

namespace quillon {

// Dumps the current record, 16 bytes a line. append=false clears the listing first.
void hex_display(Session& s, bool append);
// The 130 lines of a dump of one record read at file address address. When data is
// shorter than a record the dump ends with its last byte and a line saying so.
void hex_dump_lines(Listing& out, std::uint64_t record, std::uint64_t address, Bytes data);

}  // namespace quillon
