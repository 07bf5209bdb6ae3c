#pragma once
#include <cstdint>

#include "platform/bytes.h"
#include "session/session.h"

namespace quillon {

// The page listing: one line per record from first to last - 1 (and a second
// line for video records that start a picture). A record the file does not
// have at all is not listed.
void list_stream_records(Session& s, std::uint64_t first, std::uint64_t last);

// The lines of one record: rec is the record, rec_and_next holds it and the record after it.
void list_one_record(Listing& out, StreamState& state, std::uint64_t n, Bytes rec_and_next);

}  // namespace quillon
