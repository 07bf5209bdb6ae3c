#pragma once
// The IFO views and the whole-file operations behind the commands: contents
// page, table details, disassembly of a page, assembly of an object file.
#include <string>

#include "session/session.h"

namespace quillon {

enum class AssemblyResult {
  written,      // the object file holds the assembled IFO
  stopped,      // a message or a Cancel ended it; an existing object file is as it was
  not_created,  // the object file could not be created
};

// Lists the contents page of the open IFO file; 1 when it is a VMG or VTS IFO, else 0.
int show_ifo_contents(Session& s);
// Details of the table whose contents-page line is given; false when no table matches.
bool show_ifo_table_details(Session& s, const std::string& line);
// Writes every table of the contents page shown into the list file in memory
// (session.ifo.list_file), which the caller has started.
void disassemble_tables(Session& s);
// Writes every table of the contents page shown into the list file at list_path.
void disassemble_page(Session& s, const std::string& list_path);
// Assembles the list file at the list file path into the object file at the
// object file path, which is replaced only when everything has been written.
AssemblyResult assemble_object_file(Session& s);

// A list file name the Assemble button accepts: VTS_nn_n... or VIDEO_TS..., any case.
bool is_legal_list_file_name(const std::string& name);

}  // namespace quillon
