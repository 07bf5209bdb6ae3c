#include "ifo/ifo_commands.h"

namespace quillon {

// The IFO views and the assembler are not built yet; every entry says so plainly.
namespace {
void not_available(Session& s) {
  s.shell.message_box("IFO files are not supported yet", "File selection error!", MessageType::ok);
}
}  // namespace

int show_ifo_contents(Session& s) {
  not_available(s);
  return 0;
}

bool show_ifo_table_details(Session&, const std::string&) {
  return false;
}

void disassemble_command(Session& s) {
  s.shell.message_box("IFO disassembly is not available yet", "Operations error!", MessageType::ok);
}

void assemble_command(Session& s) {
  s.shell.message_box("IFO assembly is not available yet", "Operations error!", MessageType::ok);
}

bool batch_assemble(Session& s) {
  assemble_command(s);
  return true;
}

}  // namespace quillon
