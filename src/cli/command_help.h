#pragma once
// What `quillon help COMMAND`, `quillon COMMAND --help` and the man page say
// about each subcommand: its options and the files it writes. Every option the
// parser accepts has a line here (a test holds the two tables together).
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace quillon {

struct OptionHelp {
  const char* option;    // "--first"
  const char* argument;  // "N", or "" for a flag
  const char* text;
};

struct CommandHelp {
  const char* name;
  const char* description;  // a paragraph
  std::vector<OptionHelp> options;
  std::vector<const char*> outputs;  // what it prints or writes, one item a line
};

std::span<const CommandHelp> command_help();
const CommandHelp* help_for(const std::string& name);

// The usage of the whole program (every command on one line each).
void print_usage(std::FILE* out);
// The full help: the usage, a line per command, the exit statuses.
void print_help(std::FILE* out);
// One command's usage, description, options and outputs.
void print_command_help(std::FILE* out, const std::string& name);
// The manual page in roff, from the same tables.
void print_man_page(std::FILE* out);

}  // namespace quillon
