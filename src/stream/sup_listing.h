#pragma once
#include "session/session.h"

namespace quillon {

// What Open shows for a .SUP file: the first sub-picture unit's header and commands.
void list_sup_file(Session& s);

}  // namespace quillon
