// Chooses the front end: the window, or the command line. The choice is made
// before the window library starts, so that a display that cannot be reached
// gets the printed listing or a usage message instead of an abort.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "cli/cli.h"
#include "cli/cli_commands.h"
#include "cli/command_help.h"
#include "cli/display.h"
#include "platform/output_file.h"

#ifdef QUILLON_HAVE_GUI
#include "gui/gui_main.h"
#endif

namespace {

bool is_command_word(const char* arg) {
  for (const quillon::CliCommand& c : quillon::cli_commands())
    if (std::strcmp(arg, c.name) == 0) return true;
  return std::strcmp(arg, "help") == 0 || std::strcmp(arg, "--help") == 0 ||
         std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--version") == 0;
}

bool looks_like_a_file(const char* arg) {
  struct stat st {};
  return ::stat(arg, &st) == 0 || std::strchr(arg, '/') || std::strchr(arg, '.');
}

bool window_available() {
#ifdef QUILLON_HAVE_GUI
  return quillon::display_reachable();
#else
  return false;
#endif
}

int open_window(int argc, char** argv) {
#ifdef QUILLON_HAVE_GUI
  return quillon::gui_main(argc, argv);
#else
  (void)argc;
  (void)argv;
  return quillon::kExitUsage;
#endif
}

int run(int argc, char** argv) {
  // An interrupt removes the temporary files of outputs not yet complete.
  quillon::install_output_interrupt_handlers();
  // Lets scripts ask whether a window can really be shown here.
  if (argc == 2 && std::strcmp(argv[1], "--has-window") == 0) return window_available() ? 0 : 1;
  if (argc > 1 && is_command_word(argv[1])) return quillon::run_cli(argc, argv);
  const bool window = window_available();
  // -asm=LIST -obj=OBJ assembles unattended, with or without a display.
  int batch = quillon::cli_batch_options(argc, argv, window);
  if (batch == quillon::kBatchOpensWindow) return open_window(argc, argv);
  if (batch != quillon::kNotBatch) return batch;
  if (argc == 1) {
    if (window) return open_window(argc, argv);
    std::fprintf(stderr, "quillon: no display to open the window on\n");
    quillon::print_usage(stderr);
    return quillon::kExitUsage;
  }
  // A lone FILE: the window with it loaded, or, with no display, what Open would show.
  // A word that names no file and does not look like a path is a mistyped command.
  if (argc == 2 && argv[1][0] != '-' && !looks_like_a_file(argv[1]))
    return quillon::unknown_command(argv[1]);
  if (argc == 2 && argv[1][0] != '-') {
    if (window) return open_window(argc, argv);
    char list[] = "list";
    char* args[] = {argv[0], list, argv[1], nullptr};
    return quillon::run_cli(3, args);
  }
  // Anything else is a mistyped command, not a window to open.
  return quillon::run_cli(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Unwinding has closed every output and removed the temporary files of those not complete.
    std::fprintf(stderr, "quillon: Out of memory: there is not enough memory for this command\n");
    return quillon::kExitError;
  }
}
