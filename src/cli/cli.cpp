#include "cli/cli.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/file_commands.h"
#include "cli/command_help.h"
#include "platform/file.h"

namespace quillon {

namespace {

bool contains(const std::vector<std::string>& v, const std::string& s) {
  for (const auto& x : v)
    if (x == s) return true;
  return false;
}

// The first error writing standard output, kept so the message can name it
// after the command has finished.
int stdout_error = 0;

const CliCommand* find_command(const std::string& name) {
  for (const CliCommand& c : cli_commands())
    if (name == c.name) return &c;
  return nullptr;
}

bool is_help(const std::string& a) {
  return a == "--help" || a == "-h";
}

int run_command_line(const std::vector<std::string>& args) {
  if (args.empty()) {
    print_usage(stderr);
    return kExitUsage;
  }
  // --help and --version count wherever they stand before "--".
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--version") {
      std::printf("quillon %s\n", QUILLON_VERSION);
      return kExitOk;
    }
  }
  const std::string& word = args[0];
  if (word == "help" || is_help(word)) {
    if (args.size() == 1) {
      print_help(stdout);
      return kExitOk;
    }
    if (args.size() > 2 || !find_command(args[1])) return unknown_command(args[1]);
    print_command_help(stdout, args[1]);
    return kExitOk;
  }
  const CliCommand* cmd = find_command(word);
  if (!cmd) return unknown_command(word);
  CliArgs parsed;
  bool options_done = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!options_done && a == "--") {
      options_done = true;
      continue;
    }
    if (!options_done && is_help(a)) {
      print_command_help(stdout, cmd->name);
      return kExitOk;
    }
    // A leading '-' followed by a digit is a (refused later) number, not an option.
    if (!options_done && a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
      std::string name = a, value;
      bool inline_value = false;
      if (auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
        inline_value = true;
      }
      if (contains(cmd->value_options, name)) {
        if (!inline_value) {
          if (i + 1 >= args.size())
            return usage_error(cmd->name, "option " + name + " needs a value");
          value = args[++i];
        }
        parsed.values[name] = value;
        parsed.all_values.emplace_back(name, value);
      } else if (contains(cmd->flag_options, name) && !inline_value) {
        parsed.flags.insert(name);
      } else {
        return usage_error(cmd->name, "unknown option " + a);
      }
    } else {
      parsed.positional.push_back(a);
    }
  }
  if (parsed.positional.size() < cmd->min_positional)
    return usage_error(cmd->name, "missing argument");
  if (parsed.positional.size() > cmd->max_positional)
    return usage_error(cmd->name, "too many arguments");
  CliRun run;
  run.command = cmd->name;
  return cmd->run(run, parsed);
}

}  // namespace

int usage_error(const std::string& command, const std::string& what) {
  std::fprintf(stderr, "quillon %s: %s\n", command.c_str(), what.c_str());
  if (const CliCommand* c = find_command(command))
    std::fprintf(stderr, "usage: quillon %s %s\n", c->name, c->usage);
  if (find_command(command))
    std::fprintf(stderr, "Try 'quillon help %s'.\n", command.c_str());
  else
    std::fprintf(stderr, "Try 'quillon --help'.\n");
  return kExitUsage;
}

int unknown_command(const std::string& word) {
  std::fprintf(stderr, "quillon: unknown command '%s'\n", word.c_str());
  print_usage(stderr);
  return kExitUsage;
}

bool write_stdout(std::string_view text) {
  if (text.empty()) return true;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) {
    if (stdout_error == 0) stdout_error = errno ? errno : EIO;
    return false;
  }
  return true;
}

void print_listing(const Listing& listing) {
  for (const std::string& line : listing.lines()) {
    if (!write_stdout(line) || !write_stdout("\n")) break;
  }
  // Keep the reason now: after a failed flush the stream only knows that it failed.
  errno = 0;
  if (std::fflush(stdout) != 0 && stdout_error == 0) stdout_error = errno ? errno : EIO;
}

std::optional<std::uint32_t> parse_count(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

int exit_status(const CliRun& run) {
  return run.shell.errors_shown() ? kExitError : kExitOk;
}

bool open_input(CliRun& run, const std::string& path) {
  // Open takes a folder for a disc; a command that reads one file would fail
  // with no word (or call a folder named like an IFO a disc without one).
  if (is_directory(path)) {
    run.shell.message_box("Can not open " + path + ": it is a directory; 'quillon disc " + path +
                              "' shows the disc in it",
                          "File selection error!", MessageType::ok);
    return false;
  }
  open_path(run.session, path, false);
  const FileContext& f = run.session.app.file;
  // A program stream without a byte has nothing to show (Open has said so).
  return f.is_open() && f.kind != FileKind::none && !(f.is_stream() && f.handle.length() == 0);
}

int finish_output(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 && stdout_error == 0) stdout_error = errno ? errno : EIO;
  if (std::ferror(stdout) && stdout_error == 0) stdout_error = EIO;
  if (stdout_error == 0) return status;
  std::fprintf(stderr, "quillon: can not write standard output: %s\n", std::strerror(stdout_error));
  return status == kExitUsage ? status : kExitError;
}

int run_cli(int argc, char** argv) {
  return finish_output(run_command_line(std::vector<std::string>(argv + 1, argv + argc)));
}

}  // namespace quillon
