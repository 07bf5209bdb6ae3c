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
    bool read = disc_document(s, path, json);
    if (!json.empty()) {
      std::fputs(json.c_str(), stdout);
      std::fputc('\n', stdout);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return kExitError;
    return read ? exit_status(run) : kExitError;
  }
  bool read = show_disc(s, path);
  print_listing(s.app.listing);
  return read ? exit_status(run) : kExitError;
}

}  // namespace quillon
