#include "cli/cli.h"

#include <cstdio>
#include <cstring>

#include "app/file_commands.h"

namespace quillon {

namespace {

void print_help(std::FILE* out) {
  std::fprintf(out, "usage: quillon [FILE]\n       quillon -asm=LIST.INI -obj=OBJECT.IFO\n");
  for (const CliCommand& c : cli_commands())
    std::fprintf(out, "       quillon %s %s\n", c.name, c.usage);
  std::fprintf(out, "\n");
  for (const CliCommand& c : cli_commands()) std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
  std::fprintf(out,
               "\nWithout a subcommand the window opens (with FILE loaded when one is given).\n"
               "Messages go to standard error as 'Caption: text'. Exit status: 0 done, 1 an error\n"
               "was reported, 2 usage error.\n");
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  for (const auto& x : v)
    if (x == s) return true;
  return false;
}

}  // namespace

int usage_error(const std::string& command, const std::string& what) {
  std::fprintf(stderr, "quillon %s: %s\n", command.c_str(), what.c_str());
  for (const CliCommand& c : cli_commands())
    if (command == c.name) std::fprintf(stderr, "usage: quillon %s %s\n", c.name, c.usage);
  std::fprintf(stderr, "Try 'quillon --help'.\n");
  return kExitUsage;
}

void print_listing(const Listing& listing) {
  for (const std::string& line : listing.lines()) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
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
  return run.shell.messages_shown() ? kExitError : kExitOk;
}

bool open_input(CliRun& run, const std::string& path) {
  open_path(run.session, path, false);
  return run.session.app.file.is_open() && run.session.app.file.kind != FileKind::none;
}

int run_cli(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    print_help(stderr);
    return kExitUsage;
  }
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      print_help(stdout);
      return kExitOk;
    }
    if (a == "--version") {
      std::printf("quillon %s\n", QUILLON_VERSION);
      return kExitOk;
    }
  }
  const CliCommand* cmd = nullptr;
  for (const CliCommand& c : cli_commands())
    if (args[0] == c.name) cmd = &c;
  if (!cmd) return usage_error(args[0], "unknown command");
  CliArgs parsed;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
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

}  // namespace quillon
