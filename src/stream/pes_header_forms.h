#pragma once
// The PES header block in the three forms the details show. Audio packs never
// show a DTS; sub-picture packs name the second extension flag differently.
#include <cstddef>

#include "platform/bytes.h"
#include "platform/listing.h"
#include "stream/pes_packet.h"

namespace quillon {

enum class PesForm { video, audio, subpicture };

// Adds the header lines of the record's first PES packet and returns where it
// lies; its header_end is the payload's first byte (the record size at most).
// Adds no closing blank line.
PesPacket show_pes_header_form(Listing& out, Bytes record, PesForm form);

// The pack header, the system header when one stands before the packet, and
// the PES header block of a video, audio or sub-picture pack.
PesPacket show_stream_pack_headers(Listing& out, Bytes record, PesForm form);

}  // namespace quillon
