#pragma once
#include "app/session.h"

namespace quillon {

// The Extract button: asks what to extract, then runs each chosen extraction in order.
void extract_command(Session& s);

}  // namespace quillon
