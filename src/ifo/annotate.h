#pragma once
// Comments in words beside the coded values of a list file, for editing it
// without a table of DVD-Video's codes at hand:
//
//   vts_ast_atrt01=04c1656e00000000  ; AC-3 2 ch 48 kHz, en English
//   vts_pgc_pb_tm=00000640  ; 0:00:06.000 at 25 fps
//   vts_pgc_post1=3002000000010000  ; JumpTT title 1
//
// Every reader takes a value up to the first ";" and ignores the rest, so an
// annotated list file assembles to the same IFO as the plain one. Values
// read as text (identifiers, the provider) get no comment.
#include <string>
#include <string_view>

#include "platform/profile_file.h"

namespace quillon {

// The words for one value of the list file; empty when it has none.
std::string value_annotation(std::string_view section, std::string_view key,
                             std::string_view value);
// Appends "  ; words" to every value that has words.
void annotate_list_file(ProfileFile& list);

}  // namespace quillon
