#include <vector>

#include "cli/cli.h"
#include "cli/cli_commands.h"

namespace quillon {

std::span<const CliCommand> cli_commands() {
  static const std::vector<CliCommand> table = {
      {"list",
       "FILE [--first N] [--count N | --all] [--json]",
       "list the records of a program stream (or what Open shows); --json: one JSON object a "
       "record",
       {"--first", "--count"},
       {"--all", "--json"},
       1,
       1,
       cli_list},
      {"hex", "FILE RECORD", "hexadecimal dump of one record", {}, {}, 2, 2, cli_hex},
      {"details", "FILE RECORD", "decode one record field by field", {}, {}, 2, 2, cli_details},
      {"sup", "FILE.SUP", "list the sub-picture unit of a .SUP file", {}, {}, 1, 1, cli_sup},
      {"contents", "FILE.IFO", "the contents page of an IFO file", {}, {}, 1, 1, cli_contents},
      {"table",
       "FILE.IFO PREFIX",
       "Details of the table whose contents-page line begins with PREFIX",
       {},
       {},
       2,
       2,
       cli_table},
      {"disassemble",
       "FILE.IFO [-o LIST.INI | -o -] [--annotate]",
       "write the tables of an IFO file into an IFO list file (- for standard output); "
       "--annotate: comments in words beside the coded values",
       {"-o"},
       {"--annotate"},
       1,
       1,
       cli_disassemble},
      {"assemble",
       "LIST.INI [-o OBJECT.IFO] [--vobs DIR] [--yes] [--force] [--no-bup]",
       "assemble an IFO list file into an IFO file (questions answered No without --yes; "
       "nothing written after a problem without --force)",
       {"-o", "--vobs"},
       {"--yes", "--force", "--no-bup"},
       1,
       1,
       cli_assemble},
      {"extract",
       "FILE... [--audio] [--video] [--stills] [--subpictures] [-d DIR] [--force] "
       "[--keep-going] [--stream 0xNN]... | DISC --title N [--angle A] [--chapters F-L] "
       "[-d DIR] [--mkv FILE.mkv] [--force]",
       "extract elementary streams into DIR under their default names (several FILEs are read "
       "as one title), or a title of a disc with its chapters and subtitles",
       {"-d", "--stream", "--title", "--angle", "--chapters", "--mkv"},
       {"--audio", "--video", "--stills", "--subpictures", "--force", "--keep-going"},
       1,
       64,
       cli_extract},
      {"disc",
       "PATH [--json] [--check]",
       "the whole disc at a glance: titles, chapters, cells, streams, menus, problems",
       {},
       {"--json", "--check"},
       1,
       1,
       cli_disc},
      {"check",
       "PATH [--json]",
       "the disc checked as a player reads it: only the problems, exit status 1 when there are any",
       {},
       {"--json"},
       1,
       1,
       cli_check},
  };
  return table;
}

}  // namespace quillon
