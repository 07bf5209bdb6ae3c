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
// exactly two run the assembly and give its exit status. kNotBatch when there
// are none; kBatchOpensWindow when the count is not two and the window, which
// then ignores them, is available (without it that is a usage error).
inline constexpr int kNotBatch = -1;
inline constexpr int kBatchOpensWindow = -2;
int cli_batch_options(int argc, char** argv, bool window_available);
int cli_extract(CliRun& run, const CliArgs& args);
int cli_disc(CliRun& run, const CliArgs& args);
int cli_check(CliRun& run, const CliArgs& args);

}  // namespace quillon
