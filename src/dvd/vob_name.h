#pragma once
// The names of a disc's video object files, in any case: VIDEO_TS.VOB holds the
// video manager's menus, VTS_nn_0.VOB a title set's menus, and VTS_nn_1.VOB to
// VTS_nn_9.VOB its titles, which are one stream in the order of their numbers.
#include <optional>
#include <string_view>

namespace quillon {

struct VobName {
  int title_set = 0;  // 0 for the video manager
  int part = 0;       // 0 for the menus
  bool holds_menus() const { return part == 0; }
};

// What a file name (no directory) says of its file; nullopt for any other name.
std::optional<VobName> parse_vob_name(std::string_view file_name);

}  // namespace quillon
