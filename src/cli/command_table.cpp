#include <vector>

#include "cli/cli.h"
#include "cli/cli_commands.h"

namespace quillon {

std::span<const CliCommand> cli_commands() {
  static const std::vector<CliCommand> table = {
      {"list",
       "FILE [--first N] [--count N | --all]",
       "list the records of a program stream (or what Open shows)",
       {"--first", "--count"},
       {"--all"},
       1,
       1,
       cli_list},
      {"hex", "FILE RECORD", "hexadecimal dump of one record", {}, {}, 2, 2, cli_hex},
      {"details", "FILE RECORD", "decode one record field by field", {}, {}, 2, 2, cli_details},
      {"sup", "FILE.SUP", "list the sub-picture unit of a .SUP file", {}, {}, 1, 1, cli_sup},
  };
  return table;
}

}  // namespace quillon
