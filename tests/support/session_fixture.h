#pragma once
// A fresh Session over a ScriptedShell whose settings live in a scratch directory.
#include <memory>
#include <string>
#include <vector>

#include "ifo/ifo_context.h"
#include "session/session.h"
#include "support/scripted_shell.h"
#include "support/temp_dir.h"

namespace quillon::test {

struct TestSession {
  TestSession();
  TempDir dir;
  ScriptedShell shell;
  std::unique_ptr<Session> session_ptr;
  std::unique_ptr<IfoContext> ifo_ptr;
  Session& session() { return *session_ptr; }
  // The IFO operations' view of the session: its shell, listing, open file and IFO state.
  IfoContext& ifo() { return *ifo_ptr; }
  Listing& listing() { return session_ptr->app.listing; }
  FileContext& file() { return session_ptr->app.file; }
  const std::vector<std::string>& lines() { return session_ptr->app.listing.lines(); }
};

// Where the committed sample disc lives.
std::string sample_path(const std::string& name);

}  // namespace quillon::test
