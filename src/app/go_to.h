#pragma once
// Go To: jump to a record by number in whichever view is active.
#include <cstdint>

#include "session/session.h"

namespace quillon {

// Asks for a record number and shows it as scrolling would: in the page
// listing the page that holds it, in the hex and details views the record
// itself. Does nothing unless a program stream is open.
void go_to_command(Session& s);
// The same without the question; false (and a message) when the file has no such record.
bool go_to_record(Session& s, long long record);

}  // namespace quillon
