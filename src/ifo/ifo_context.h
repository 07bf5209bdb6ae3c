#pragma once
// What an IFO operation works with: the shell for its questions and messages,
// the listing it writes lines into, the IFO file shown, and the IFO state
// (management tables, list file, every table's stores). The commands of app/
// build one from the session; tests and fuzz targets may build one over
// bytes in memory.
#include "platform/file.h"
#include "platform/listing.h"
#include "platform/shell.h"
#include "session/ifo_state.h"
#include "session/session.h"

namespace quillon {

struct TableReads;  // ifo/table_reads.h

struct IfoContext {
  Shell& shell;
  Listing& listing;
  const ByteSource& input;  // the IFO file shown; positioned reads only
  IfoState& ifo;
  // Where the report steps keep the typed tables they read; none when null.
  TableReads* reads = nullptr;
};

// The IFO part of a session: its shell, its listing, the open file and its IFO state.
inline IfoContext ifo_context(Session& s) {
  return {s.shell, s.app.listing, s.app.file.handle, s.ifo};
}

}  // namespace quillon
