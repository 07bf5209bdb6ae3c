#pragma once
// Find: the next or previous line holding a text in the lines shown; in the
// records view the next or previous record that matches, on any page.
#include <cstdint>
#include <optional>
#include <string>

#include "session/session.h"

namespace quillon {

// What a query asks for. In the records view:
//   "ac3", "audio", "nav", "kind video"
//                              records of that kind (a name as the record lines
//                              or list --json give it, or a short one)
//   "stream 0x80", "id e0"     records of that stream or sub-stream id (hex)
//   "pts 48600", "pts >= 900000" (also >, <=, <, =)
//                              records whose PTS (90 kHz ticks) compares so
//   anything else              records whose lines hold the text, case aside:
//                              kinds as the lines name them ("ac-3", "video",
//                              "navigations", "padding", "illegal"), "gop", ...
// In every other view all of them are text to find in the lines shown.
struct FindQuery {
  enum class Kind { text, sector_kind, stream_id, pts };
  enum class Compare { equal, less, less_equal, greater, greater_equal };
  Kind kind = Kind::text;
  std::string text;         // lower case
  std::uint16_t kinds = 0;  // one bit per sector type
  std::uint8_t stream_id = 0;
  Compare compare = Compare::equal;
  std::uint64_t pts = 0;
};
// Nothing, with the reason in error, for a "stream" or "pts" query whose value
// is not a number of its kind.
std::optional<FindQuery> parse_find_query(const std::string& query, std::string& error);

inline constexpr const char* kFindHelp =
    "Text in the lines shown. In the records view, on every page:\n"
    "    a kind: video, audio, ac3, mpa, lpcm, dts, nav, subpicture, padding\n"
    "    text of the record lines: gop, frame type 1...\n"
    "    stream 0x80: a stream or sub-stream id\n"
    "    pts 48600, pts >= 900000: a time stamp in 90 kHz ticks";

// Moves the selection to the next (or previous) match after the selected line
// or record, round past the end; the status line says what was found, or that
// nothing was. False when nothing matched (or the search was cancelled).
bool find_command(Session& s, const std::string& query, bool backward);

}  // namespace quillon
