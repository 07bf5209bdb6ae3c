#pragma once
// Whether a file is an MPEG-2 program stream at all, judged from its first
// records before anything lists or extracts it: a file of another kind (an
// MPEG-1 system stream, an executable, random bytes) would otherwise list as
// a page of illegal records with made-up clocks.
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace quillon {

// zeros: nothing but records of zero bytes, as a copy writes for sectors it
// could not read; a damaged stream, which the listing and extraction say so of.
enum class StreamForm { mpeg2, mpeg1, none, zeros };

struct StreamFormFinding {
  StreamForm form = StreamForm::none;
  std::uint64_t records = 0;  // records looked at
  std::uint64_t zero = 0;     // of them, all zero bytes (unreadable sectors of a copy)
};

// Records with bytes other than zeros that are looked at before deciding.
inline constexpr std::uint64_t kFormRecords = 16;
// Records of zeros do not count, up to this many records read in all.
inline constexpr std::uint64_t kFormMostRecords = 4096;

// MPEG-2 at the first record that starts with an MPEG-2 pack header; MPEG-1
// when only MPEG-1 pack headers were seen; none when no pack header was seen
// in records that are not all zeros.
StreamFormFinding find_stream_form(const ByteSource& file);

// Empty for an MPEG-2 program stream (or a read error, which the reader of the
// records reports); otherwise the one line that says what name is not. A file
// shorter than one record is not one.
std::string stream_form_problem(const ByteSource& file, const std::string& name);

}  // namespace quillon
