// Chooses the front end: the window, or a subcommand of the command line.
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "cli/cli_commands.h"
#include "platform/output_file.h"

#ifdef QUILLON_HAVE_GUI
#include "gui/gui_main.h"
#endif

namespace {

bool is_subcommand(const char* arg) {
  for (const quillon::CliCommand& c : quillon::cli_commands())
    if (std::strcmp(arg, c.name) == 0) return true;
  return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0 ||
         std::strcmp(arg, "--version") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // An interrupt removes the temporary files of outputs not yet complete.
  quillon::install_output_interrupt_handlers();
  // Lets scripts ask whether this build has the window.
  if (argc == 2 && std::strcmp(argv[1], "--has-window") == 0) {
#ifdef QUILLON_HAVE_GUI
    return 0;
#else
    return 1;
#endif
  }
  if (argc > 1 && is_subcommand(argv[1])) return quillon::run_cli(argc, argv);
    // -asm=LIST -obj=OBJ assembles unattended, before any window is chosen.
#ifdef QUILLON_HAVE_GUI
  int batch = quillon::cli_batch_options(argc, argv, true);
  if (batch == quillon::kBatchOpensWindow) return quillon::gui_main(argc, argv);
#else
  int batch = quillon::cli_batch_options(argc, argv, false);
#endif
  if (batch != quillon::kNotBatch) return batch;
  // Anything but nothing or a lone FILE is a mistyped command, not a window to open.
  bool window_args = argc == 1 || (argc == 2 && argv[1][0] != '-');
  if (!window_args) return quillon::run_cli(argc, argv);
#ifdef QUILLON_HAVE_GUI
  return quillon::gui_main(argc, argv);
#else
  // Built without the window: a lone FILE is listed as the window would show it.
  if (argc == 2) {
    char list[] = "list";
    char* args[] = {argv[0], list, argv[1], nullptr};
    return quillon::run_cli(3, args);
  }
  return quillon::run_cli(argc, argv);
#endif
}
