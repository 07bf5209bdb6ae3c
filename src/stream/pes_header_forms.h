#pragma once
// The PES header block in the three forms the details show. Audio and
// sub-picture packs differ from the video pack's block in small ways: audio
// packs never show a DTS and find the extension flags byte and the P-STD field
// at fixed places; sub-picture packs name the second extension flag differently.
#include <cstddef>

#include "platform/bytes.h"
#include "platform/listing.h"

namespace quillon {

enum class PesForm { video, audio, subpicture };

// Adds the header lines of the packet at record byte 14 and returns the
// position of the first byte after the header that is not 0xFF stuffing (the
// record size when only stuffing is left). Adds no closing blank line.
std::size_t show_pes_header_form(Listing& out, Bytes record, PesForm form);

}  // namespace quillon
