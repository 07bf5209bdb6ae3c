#pragma once
// The handlers of the subcommands, one file per group.
#include "cli/cli.h"

namespace quillon {

int cli_list(CliRun& run, const CliArgs& args);
int cli_hex(CliRun& run, const CliArgs& args);
int cli_details(CliRun& run, const CliArgs& args);
int cli_sup(CliRun& run, const CliArgs& args);
int cli_contents(CliRun& run, const CliArgs& args);
int cli_table(CliRun& run, const CliArgs& args);
int cli_disassemble(CliRun& run, const CliArgs& args);
int cli_assemble(CliRun& run, const CliArgs& args);

// "-asm=LIST -obj=OBJ": counts the options as the window does (exact case);
// exactly two run the assembly and give its exit status. kNotBatch when the
// arguments are not a batch assembly and the front end goes on as usual.
inline constexpr int kNotBatch = -1;
int cli_batch_options(int argc, char** argv, bool window_available);
int cli_extract(CliRun& run, const CliArgs& args);

}  // namespace quillon
