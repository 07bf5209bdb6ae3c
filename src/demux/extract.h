#pragma once
#include <string>
#include <vector>

#include "app/session.h"

namespace quillon {

// The selection dialog's title and its check boxes, in the order of ExtractChoices.
inline constexpr const char* kExtractDialogTitle = "Select what to extract (demux)";
std::vector<std::string> extract_choice_labels();

// The Extract button: asks what to extract, then runs each chosen extraction in order.
void extract_command(Session& s);

// Every audio stream to a file of its own (.AC3, .WAV, .MPA).
void extract_audio(Session& s);
// All video to one .M2V file.
void extract_video(Session& s);
// Video split into numbered .m2v files after each record with a sequence end code.
void extract_stills(Session& s);
// Each sub-picture unit to a numbered .SUP file.
void extract_subpictures(Session& s);

}  // namespace quillon
