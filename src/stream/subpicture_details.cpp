#include "stream/decoders.h"
#include "stream/details.h"

namespace quillon {

// Header blocks only; the sub-picture unit lines follow them once decoded.
void show_subpicture_details(Session& s, Bytes record) {
  show_pack_header(s.app.listing, record);
  show_pes_header(s.app.listing, record);
}

}  // namespace quillon
