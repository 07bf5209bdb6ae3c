#pragma once
// The payload decoders the details view hands each kind of pack to.
#include <cstdint>

#include "app/session.h"
#include "platform/bytes.h"

namespace quillon {

void show_nav_details(Session& s, Bytes record);
void show_video_details(Session& s, Bytes record);
void show_audio_details(Session& s, Bytes record, std::uint64_t address);
void show_subpicture_details(Session& s, Bytes record);

}  // namespace quillon
