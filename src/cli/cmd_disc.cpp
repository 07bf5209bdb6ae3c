// disc: the whole disc at a glance, as lines or as one JSON document.
#include <cstdio>

#include "app/disc_command.h"
#include "cli/cli.h"
#include "cli/cli_commands.h"

namespace quillon {

namespace {

// A document and its line end; a failure is kept for the exit status and its message.
void print_text(const std::string& text) {
  if (write_stdout(text)) write_stdout("\n");
}

// Only the problems; exit status 1 when there are any.
int run_check(CliRun& run, const std::string& path, bool json) {
  Session& s = run.session;
  std::string document;
  bool problems = true;
  bool read = check_disc(s, path, json, document, problems);
  if (json) {
    if (!document.empty()) print_text(document);
  } else if (read) {
    print_listing(s.app.listing);
  }
  if (!read || problems) return kExitError;
  return exit_status(run);
}

}  // namespace

int cli_check(CliRun& run, const CliArgs& args) {
  return run_check(run, args.positional[0], args.has("--json"));
}

int cli_disc(CliRun& run, const CliArgs& args) {
  Session& s = run.session;
  const std::string& path = args.positional[0];
  if (args.has("--check")) return run_check(run, path, args.has("--json"));
  if (args.has("--json")) {
    std::string json;
    bool read = disc_document(s, path, json);
    if (!json.empty()) print_text(json);
    return read ? exit_status(run) : kExitError;
  }
  bool read = show_disc(s, path);
  print_listing(s.app.listing);
  return read ? exit_status(run) : kExitError;
}

}  // namespace quillon
