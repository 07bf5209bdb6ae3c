#include "demux/extract.h"

namespace quillon {

void extract_command(Session& s) {
  s.shell.message_box("Extraction is not available yet", "Operations error!", MessageType::ok);
}

}  // namespace quillon
