#pragma once
// The disc overview: every IFO of a VIDEO_TS folder read at once and checked
// against its VOB files.
#include <string>

#include "session/session.h"

namespace quillon {

// Lists the overview of the disc at path (a VIDEO_TS folder, its parent or a
// file in it); false, after a message, when no disc is found there or neither
// its video manager nor any title set can be read (the overview then says why).
bool show_disc(Session& s, const std::string& path);
// The same as one JSON document; false, after a message, when no disc is found.
bool disc_document(Session& s, const std::string& path, std::string& json);
// The check alone: the problem lines (or {"folder", "problems"} when json is
// given); problems is set when any were found. False, after a message, when no
// disc is found (the JSON document then holds the reason as its problem).
bool check_disc(Session& s, const std::string& path, bool json, std::string& document,
                bool& problems);
// Asks for a folder, then shows its overview; the folder is remembered as the last directory.
void open_disc_command(Session& s);
// Asks for a disc image file (movie.iso), then shows its overview as Open Disc does.
inline constexpr const char* kDiscImageFilter =
    "Disc images(*.iso;*.img)|*.iso;*.ISO;*.img;*.IMG|All files(*)|*|";
void open_disc_image_command(Session& s);
// Shows the overview of the disc at path as its own view; remember puts it in
// the settings and first among the recent files.
void open_disc_folder(Session& s, const std::string& path, bool remember);
// Where the selected line of the overview leads; title set 0 for none.
DiscLinePlace selected_disc_place(const Session& s);
// Details on a line of the overview: a title, chapter or cell line opens its
// title set's VOB at the cell's first record; any other line says why not.
void open_disc_line(Session& s);
// Back from a VOB opened from the overview to the overview; false when the
// open file did not come from one.
bool back_to_disc_overview(Session& s);

}  // namespace quillon
