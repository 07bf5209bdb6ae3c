#pragma once
#include <string>
#include <vector>

#include "session/session.h"

namespace quillon {

// Every audio stream to a file of its own (.AC3, .WAV, .MPA).
void extract_audio(Session& s);
// All video to one .M2V file.
void extract_video(Session& s);
// Video split into numbered .m2v files after each record with a sequence end code.
void extract_stills(Session& s);
// Each sub-picture unit to a numbered .SUP file.
void extract_subpictures(Session& s);

}  // namespace quillon
