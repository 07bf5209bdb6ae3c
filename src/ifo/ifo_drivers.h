#pragma once
// The IFO views and the disassembly of a page behind the commands: contents
// page, table details, disassembly into the list file in memory. They read
// the IFO through the context's input and never touch a file of their own.
#include <string>

#include "ifo/ifo_context.h"

namespace quillon {

// Lists the contents page of the input; 1 when it is a VMG or VTS IFO, else 0.
int show_ifo_contents(IfoContext& c);
// Details of the table whose contents-page line is given; false when no table matches.
bool show_ifo_table_details(IfoContext& c, const std::string& line);
// Writes every table the IFO has into the list file in memory, which the
// caller has started: the registry's rows of its side, in the order of its
// contents page, each whose start sector the management table gives. Reads
// what show_ifo_contents read for the input, never the listing.
void disassemble_tables(IfoContext& c);
// What disassemble_tables would report about the tables of the page (where a table is cut),
// writing no key: the tables that can say so without a walk of their keys do.
void report_tables(IfoContext& c);
// The same into a list file started afresh for list_path. False when it
// started none (the input is neither a VMG nor a VTS IFO): then there is
// nothing to save.
bool disassemble_page(IfoContext& c, const std::string& list_path);

// A list file name the Assemble button accepts: VTS_nn_n... or VIDEO_TS..., any case.
bool is_legal_list_file_name(const std::string& name);

}  // namespace quillon
