#include "stream/decoders.h"
#include "stream/details.h"

namespace quillon {

// Header blocks only; the PCI and DSI lines follow them once decoded.
void show_nav_details(Session& s, Bytes record) {
  show_pack_header(s.app.listing, record);
  show_system_header(s.app.listing, record);
}

}  // namespace quillon
