#pragma once
// Save As Text: the lines of the listing into a text file, CR LF after each.
#include "session/session.h"

namespace quillon {

inline constexpr const char* kTextFilter = "Text File(*.TXT)|*.TXT|";

// Asks for a file (a new name is allowed), asks before replacing an existing
// one, and writes every line of the listing. The last line written is left
// selected, so HEX or Details afterwards act on it.
void save_listing_command(Session& s);

}  // namespace quillon
