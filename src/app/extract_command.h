#pragma once
// The Extract button: the selection dialog, then each chosen extraction in order.
#include <string>
#include <vector>

#include "session/session.h"

namespace quillon {

// The selection dialog's title and its check boxes, in the order of ExtractChoices.
inline constexpr const char* kExtractDialogTitle = "Select what to extract (demux)";
std::vector<std::string> extract_choice_labels();

void extract_command(Session& s);

}  // namespace quillon
