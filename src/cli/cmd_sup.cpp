// sup: what the listing shows when a sub-picture unit file is opened.
#include "cli/cli.h"
#include "cli/cli_commands.h"
#include "session/file_context.h"

namespace quillon {

int cli_sup(CliRun& run, const CliArgs& args) {
  const std::string& path = args.positional[0];
  if (kind_of_path(path) != FileKind::sup)
    return usage_error(run.command, "FILE must be a .SUP file, not '" + path + "'");
  // Opening lists the first unit, as Open does in the window.
  if (!open_input(run, path)) return kExitError;
  print_listing(run.session.app.listing);
  return exit_status(run);
}

}  // namespace quillon
