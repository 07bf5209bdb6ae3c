#pragma once
#include <cstdint>

namespace quillon {

struct StreamState {
  // Stream or sub-stream id of the last record classified (audio details read it).
  std::uint32_t last_stream_id = 0;
};

}  // namespace quillon
