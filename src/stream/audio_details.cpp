#include "stream/decoders.h"
#include "stream/details.h"

namespace quillon {

// Header blocks only; the audio frame headers follow them once decoded.
void show_audio_details(Session& s, Bytes record, std::uint64_t /*address*/) {
  show_pack_header(s.app.listing, record);
  show_pes_header(s.app.listing, record);
}

}  // namespace quillon
