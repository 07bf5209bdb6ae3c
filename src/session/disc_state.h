#pragma once
// The disc overview as a view of its own, kept while a VOB opened from it is shown.
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

// Where a line of the overview leads: the VOBs of a title set at a sector of
// their one sector space, in the title numbered so on the disc. Title set 0:
// the line leads nowhere.
struct DiscLinePlace {
  int title_set = 0;
  std::uint32_t sector = 0;
  int title = 0;
};

struct DiscOverview {
  bool shown = false;      // the listing shows the overview
  bool came_from = false;  // the open file was opened from it; Esc goes back
  std::string folder;      // the VIDEO_TS folder
  std::vector<std::string> lines;
  std::vector<DiscLinePlace> places;  // one per line
  int selected = -1;
};

}  // namespace quillon
