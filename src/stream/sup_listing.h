#pragma once
#include "platform/bytes.h"
#include "platform/listing.h"
#include "session/session.h"

namespace quillon {

// What Open shows for a .SUP file: the first sub-picture unit's header and commands.
void list_sup_file(Session& s);
// The same lines for a unit given in memory: its first record (head) and the
// record's worth of bytes from the display control sequence table on.
void list_sup_unit(Listing& out, Bytes head, Bytes sequence);
// The same for a whole .SUP file's bytes.
void list_sup_bytes(Listing& out, Bytes unit);

}  // namespace quillon
