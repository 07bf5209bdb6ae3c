#pragma once
// The command line: subcommands that print the listing, one line per line,
// and messages on standard error. Exit status 0 done, 1 error reported, 2 usage.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/terminal_shell.h"
#include "session/session.h"

namespace quillon {

inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;

struct CliArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // options with a value
  std::set<std::string> flags;                // options without one
  // Every option with a value in the order given, for options that repeat.
  std::vector<std::pair<std::string, std::string>> all_values;
  bool has(const std::string& f) const { return flags.count(f) != 0; }
  std::optional<std::string> value(const std::string& o) const {
    auto it = values.find(o);
    return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
};

struct CliRun {
  CliRun() : session(shell) {}
  TerminalShell shell;
  Session session;
  std::string command;
};

struct CliCommand {
  const char* name;
  const char* usage;  // arguments after the name
  const char* summary;
  std::vector<std::string> value_options;
  std::vector<std::string> flag_options;
  std::size_t min_positional;
  std::size_t max_positional;
  int (*run)(CliRun& run, const CliArgs& args);
};

// Every subcommand, in the order --help lists them.
std::span<const CliCommand> cli_commands();

int run_cli(int argc, char** argv);
// "quillon COMMAND: what" and the command's usage on standard error; returns kExitUsage.
int usage_error(const std::string& command, const std::string& what);
// "unknown command" and the usage on standard error; returns kExitUsage.
int unknown_command(const std::string& word);
// Prints the listing to standard output.
void print_listing(const Listing& listing);
// Writes to standard output; false (remembered for the exit status) when it fails.
bool write_stdout(std::string_view text);
// The exit status after standard output is flushed: a write that failed is
// reported and turns a success into 1.
int finish_output(int status);
// Reads a non-negative decimal number; nullopt when the text is not one.
std::optional<std::uint32_t> parse_count(const std::string& text);
// 1 when an error message (not a question) was shown, else 0.
int exit_status(const CliRun& run);
// Opens FILE as the Open command would (without remembering its directory);
// false (after the message) when it could not be opened or is of no known kind.
bool open_input(CliRun& run, const std::string& path);

}  // namespace quillon
