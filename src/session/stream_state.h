#pragma once
#include <cstdint>

namespace quillon {

struct StreamState {
  // Stream or sub-stream id of the last record classified (audio details read it).
  std::uint32_t last_stream_id = 0;
  // The open file's encrypted packs have been reported (once a file).
  bool encrypted_reported = false;
};

}  // namespace quillon
