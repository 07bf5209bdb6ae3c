#pragma once
// Extract on a line of the disc overview: that title, as the command line's
// extract --title takes it, into one folder, in one run with one progress.
#include <string>
#include <vector>

#include "app/title_extract.h"
#include "session/session.h"

namespace quillon {

// The choices the dialog offers for a title, in this order; the boxes that
// do not apply to the title (one chapter, one angle) are left out.
struct TitleChoiceLabels {
  std::vector<std::string> labels;
  int chapters_box = -1;  // index of the box, -1 when not offered
  int angle_box = -1;
  int mkv_box = -1;
};
TitleChoiceLabels title_choice_labels(int chapters, int angles);

// The names a title's extraction writes in a folder, as patterns.
std::vector<std::string> planned_title_names(int title, bool mkv);
// The files in folder an extraction of the title may replace.
std::vector<std::string> existing_title_outputs(int title, const std::string& folder);

// The title of the selected overview line (a title, chapter or cell line):
// asks for chapters, angle and the Matroska file as the title allows, then
// one folder, shows the names planned, and runs extract_title.
void extract_title_command(Session& s);

}  // namespace quillon
