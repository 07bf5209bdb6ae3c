#pragma once
// The payload decoders the details view hands each kind of pack to.
#include <cstdint>

#include "platform/bytes.h"
#include "platform/listing.h"

namespace quillon {

void show_nav_details(Listing& out, Bytes record);
void show_video_details(Listing& out, Bytes record);
// stream_id: what the classification kept for this record (the sub-stream id or
// the MPEG audio stream id); address: the record's file address.
void show_audio_details(Listing& out, Bytes record, std::uint64_t address, std::uint32_t stream_id);
void show_subpicture_details(Listing& out, Bytes record);

// The MPEG-2 video headers of a video pack's payload (payload[0] is the first
// byte after the PES header); reads nothing beyond the span.
void show_video_es(Listing& out, Bytes payload);
// The sample rate and bit rate line of the AC-3 frame whose sync word is frame[0].
void show_ac3_frame_header(Listing& out, Bytes frame);

}  // namespace quillon
