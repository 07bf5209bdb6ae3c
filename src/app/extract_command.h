#pragma once
// The Extract button: the selection dialog, then each chosen extraction in order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/session.h"

namespace quillon {

// The selection dialog's title and its check boxes, in the order of ExtractChoices.
inline constexpr const char* kExtractDialogTitle = "Select what to extract (demux)";
std::vector<std::string> extract_choice_labels();

void extract_command(Session& s);

// A stream the extractions write, as --stream names it: 0xNN or NN, a
// sub-picture, AC-3, DTS, LPCM or MPEG audio id. Nothing for any other text.
std::optional<std::uint8_t> parse_stream_id(const std::string& text);
// "0x20-0x3F (sub-pictures), 0x80-0x87 (AC-3), ...": the ids parse_stream_id takes.
std::string extractable_stream_ranges();

}  // namespace quillon
