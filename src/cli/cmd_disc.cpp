// disc: the whole disc at a glance, as lines or as one JSON document.
#include <cstdio>

#include "app/disc_command.h"
#include "cli/cli.h"
#include "cli/cli_commands.h"

namespace quillon {

int cli_disc(CliRun& run, const CliArgs& args) {
  Session& s = run.session;
  const std::string& path = args.positional[0];
  if (args.has("--json")) {
    std::string json;
    if (!disc_document(s, path, json)) return kExitError;
    std::fputs(json.c_str(), stdout);
    std::fputc('\n', stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? exit_status(run) : kExitError;
  }
  if (!show_disc(s, path)) return kExitError;
  print_listing(s.app.listing);
  return exit_status(run);
}

}  // namespace quillon
