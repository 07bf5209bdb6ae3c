#pragma once
// The Extract button and the command line's extract: the chosen kinds written
// into one folder under their default names, in one run with one progress.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/session.h"

namespace quillon {

// The selection dialog's title and its check boxes, in the order of ExtractChoices.
inline constexpr const char* kExtractDialogTitle = "Select what to extract (demux)";
std::vector<std::string> extract_choice_labels();

// The settings key of the folder the window last extracted into.
inline constexpr const char* kExtractFolderKey = "qlln_extract_path";

// The names the chosen kinds are written under in a folder, one line per kind
// (numbered names with their pattern).
std::vector<std::string> planned_output_names(const ExtractChoices& kinds);
// The files in folder that a run of these kinds may replace.
std::vector<std::string> existing_outputs(const ExtractChoices& kinds, const std::string& folder);

// Audio, video, stills and sub-pictures as chosen (the disassembly choice is
// not looked at), each in turn into folder, under one progress that Cancel
// stops. The listing holds the reports of all of them afterwards.
void extract_into_folder(Session& s, const ExtractChoices& kinds, const std::string& folder);

// The question before a run: the head line, the names planned, the files
// there that may be replaced (the first eight), "Go on?".
std::string extract_plan_question(const std::string& head, const std::vector<std::string>& names,
                                  const std::vector<std::string>& existing);
// What a run wrote, for the status line: how many files, their size, the folder.
void say_what_was_extracted(Session& s, const std::string& folder);

// The window's Extract: the selection, one folder, the planned names, one run.
// On the disc overview, the title of the line selected.
void extract_command(Session& s);

// The files named for one extraction, read as one stream in the order given:
// why they can not be (not a regular file, a menu VOB among several, a part
// named twice, through a link or inside an image too), or empty when they can.
std::string extract_inputs_problem(const std::vector<std::string>& inputs);
// Parts of one title set named against the order of their numbers are read as
// given, which a title seldom is: the warning that says so, or empty.
std::string part_order_warning(const std::vector<std::string>& inputs);

// A stream the extractions write, as --stream names it: 0xNN or NN, a
// sub-picture, AC-3, DTS, LPCM or MPEG audio id. Nothing for any other text.
std::optional<std::uint8_t> parse_stream_id(const std::string& text);
// "0x20-0x3F (sub-pictures), 0x80-0x87 (AC-3), ...": the ids parse_stream_id takes.
std::string extractable_stream_ranges();

}  // namespace quillon
