#pragma once
// The IFO side of the commands: contents page, table details, disassembly, assembly.
#include <string>

#include "app/session.h"

namespace quillon {

// Lists the contents page of the open IFO file; 1 when it is a VMG or VTS IFO, else 0.
int show_ifo_contents(Session& s);
// Details of the table whose contents-page line is given; false when no table matches.
bool show_ifo_table_details(Session& s, const std::string& line);
void disassemble_command(Session& s);
void assemble_command(Session& s);
// Unattended assembly from the command-line paths; true when the window should close.
bool batch_assemble(Session& s);

}  // namespace quillon
