#include "stream/sup_listing.h"

namespace quillon {

void list_sup_file(Session& s) {
  s.app.listing.clear();
  s.shell.message_box("SUP files are not supported yet: " + s.app.file.path,
                      "File selection error!", MessageType::ok);
}

}  // namespace quillon
