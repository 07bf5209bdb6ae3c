#pragma once
// The IFO commands of the window and the command line: their dialogs and settings.
#include <string>

#include "ifo/ifo_drivers.h"
#include "session/session.h"

namespace quillon {

// Writes every table of the contents page shown into a list file chosen in a save dialog.
void disassemble_command(Session& s);
// Asks for a list file, then goes on as assemble_list_file.
void assemble_command(Session& s);
// The Assemble button after its open dialog: checks the list file's name, asks
// for the object file and assembles.
AssemblyResult assemble_list_file(Session& s, const std::string& list_path);
// Unattended assembly from the command-line paths; true when the window should close.
bool batch_assemble(Session& s);

}  // namespace quillon
