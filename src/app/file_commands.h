#pragma once
// Open, load, page, scroll, HEX, Details and Clear: the commands on the one open file.
#include <cstdint>
#include <string>

#include "session/session.h"

namespace quillon {

inline constexpr const char* kOpenFilter =
    "MPEG Files(*.VOB;*.M2P;*.IFO;*.SUP)|*.VOB;*.M2P;*.IFO;*.SUP|VOB Files(*.VOB)|*.VOB|System "
    "Files(*.M2P)|*.M2P|IFO Files(*.IFO)|*.IFO|SubPicture Files(*.SUP)|*.SUP|";

void open_file_command(Session& s);
// Opens path as if it had been chosen in the Open dialog; remember stores its
// directory in the settings file and puts it first among the recent files, as
// the dialog does. The file starts in its own first view, whatever view the
// previous file was left in.
void open_path(Session& s, const std::string& path, bool remember);
void load_file(Session& s);
// Closes the open file and clears the listing (window closing, next Open).
void close_file(Session& s);

// Lists records first to last - 1 of the open program stream (the contents page
// of an IFO file). False when the file could not be read as far as it reached
// when opened: a message says where it ended.
bool list_page(Session& s, std::uint64_t first, std::uint64_t last);
// The same records of a program stream as JSON Lines, one object per record.
bool list_page_json(Session& s, std::uint64_t first, std::uint64_t last);
// The records the open file has bytes of, a last partial one included; an IFO
// or SUP file has one, its first 2048 bytes, which the hex view shows.
std::uint64_t records_with_bytes(const FileContext& f);
// Shows again whichever view is active (page, hex or details) and puts the thumb back.
void show_current_view(Session& s);
void on_vertical_scroll(Session& s, ScrollCode code, std::int32_t position);

void hex_command(Session& s);
void details_command(Session& s);
// The hex dump, or the details, of one record of the open file, which becomes
// the current record: what HEX and Details show for a record line.
void show_hex_of_record(Session& s, std::uint64_t record);
void show_details_of_record(Session& s, std::uint64_t record);
void clear_command(Session& s);
// Selects the line of the page that lists record, where it is listed.
void select_record_line(Session& s, std::uint64_t record);
// Whether the listing shows the contents page of the open IFO file (not a
// table, a dump or an emptied list), which is what disassembly walks.
bool contents_page_shown(Session& s);

// The record number a selected line names: the whole decimal number it begins
// with (record lines carry at least six digits, more from record 1,000,000 on);
// 0 for a line that begins with no number.
std::uint64_t record_of_line(const std::string& line);

}  // namespace quillon
