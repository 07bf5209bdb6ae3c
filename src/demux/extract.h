#pragma once
#include "session/session.h"

namespace quillon {

// The Save As filters of the outputs named by the user, not by their stream.
inline constexpr const char* kVideoFilter = "MPEG Video(*.M2V)|*.M2V|";
inline constexpr const char* kSubpictureFilter = "SubPicture(*.SUP)|*.SUP|";

// Every audio stream to a file of its own (.AC3, .WAV, .MPA).
void extract_audio(Session& s);
// All video to one .M2V file.
void extract_video(Session& s);
// Video split into numbered .m2v files after each record with a sequence end code.
void extract_stills(Session& s);
// Each sub-picture unit to a numbered .SUP file.
void extract_subpictures(Session& s);
// The chosen extractions in one scan of the input: each record goes to every
// one that wants it. The listing is cleared once; their reports follow each
// other in the order audio, video, stills, sub-pictures.
void extract_streams(Session& s, const ExtractChoices& choices);

}  // namespace quillon
