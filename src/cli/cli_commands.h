#pragma once
// The handlers of the subcommands, one file per group.
#include "cli/cli.h"

namespace quillon {

int cli_list(CliRun& run, const CliArgs& args);
int cli_hex(CliRun& run, const CliArgs& args);
int cli_details(CliRun& run, const CliArgs& args);
int cli_sup(CliRun& run, const CliArgs& args);

}  // namespace quillon
