#pragma once
// Open, load, page, scroll, HEX, Details and Clear: the commands on the one open file.
#include <cstdint>
#include <string>

#include "session/session.h"

namespace quillon {

// Scroll codes as the dialog's vertical scroll bar reports them.
enum ScrollCode : int {
  scroll_line_up = 0,
  scroll_line_down = 1,
  scroll_page_up = 2,
  scroll_page_down = 3,
  scroll_thumb_position = 4,
  scroll_end = 8,
};

inline constexpr const char* kOpenFilter =
    "MPEG Files(*.VOB;*.M2P;*.IFO;*.SUP)|*.VOB;*.M2P;*.IFO;*.SUP|VOB Files(*.VOB)|*.VOB|System "
    "Files(*.M2P)|*.M2P|IFO Files(*.IFO)|*.IFO|SubPicture Files(*.SUP)|*.SUP|";

void open_file_command(Session& s);
// Opens path as if it had been chosen in the Open dialog; remember stores its
// directory in the settings file as the dialog does.
void open_path(Session& s, const std::string& path, bool remember);
void load_file(Session& s);
// Closes the open file and clears the listing (window closing, next Open).
void close_file(Session& s);

void list_page(Session& s, std::uint64_t first, std::uint64_t last);
// Shows again whichever view is active (page, hex or details) and puts the thumb back.
void show_current_view(Session& s);
void on_vertical_scroll(Session& s, int code, std::int32_t position);

void hex_command(Session& s);
void details_command(Session& s);
void clear_command(Session& s);

// The record number a selected line names: its first six characters read as a decimal.
std::uint32_t record_of_line(const std::string& line);

}  // namespace quillon
