#pragma once
// The IFO commands of the window and the command line: their dialogs and
// settings, and the files the IFO operations read and write in memory.
#include <string>

#include "session/session.h"

namespace quillon {

enum class AssemblyResult {
  written,      // the object file holds the assembled IFO
  stopped,      // a message ended it; an existing object file is as it was
  cancelled,    // the object file's dialog was cancelled; nothing was written
  not_created,  // the object file could not be created
  backup_kept,  // the object file was written, its backup could not be
};

// Lists the contents page of the open IFO file; 1 when it is a VMG or VTS IFO, else 0.
int show_ifo_contents(Session& s);
// Details of the table whose contents-page line is given; false when no table matches.
bool show_ifo_table_details(Session& s, const std::string& line);
// Writes every table of the contents page shown into a list file chosen in a save dialog.
void disassemble_command(Session& s);
// Empty when assemble takes name as the list file of the contents page shown,
// else what that name must be: assemble goes by it.
std::string list_file_name_mismatch(Session& s, const std::string& name);
// Writes every table of the contents page shown into the list file at list_path
// (replaced only when complete); nothing when the page is no contents page.
// True when the list file was written.
bool disassemble_to_list_file(Session& s, const std::string& list_path);
// Asks for a list file, then goes on as assemble_list_file.
void assemble_command(Session& s);
// The Assemble button after its open dialog: checks the list file's name, asks
// for the object file and assembles.
AssemblyResult assemble_list_file(Session& s, const std::string& list_path);
// Unattended assembly of the list file path into the object file path.
AssemblyResult batch_assembly(Session& s);
// The same for the window; true when the window should close.
bool batch_assemble(Session& s);
// Assembles the list file at the list file path into the object file at the
// object file path, which is replaced only when everything has been written.
AssemblyResult assemble_object_file(Session& s);

}  // namespace quillon
