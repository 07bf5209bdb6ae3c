#include "stream/decoders.h"
#include "stream/details.h"

namespace quillon {

// Header blocks only; the elementary-stream headers follow them once decoded.
void show_video_details(Session& s, Bytes record) {
  show_pack_header(s.app.listing, record);
  show_pes_header(s.app.listing, record);
}

}  // namespace quillon
