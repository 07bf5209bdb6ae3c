// contents, table, disassemble, assemble, and the unattended -asm= -obj= assembly.
#include <cstdio>
#include <cstring>

#include "app/file_commands.h"
#include "app/ifo_commands.h"
#include "cli/cli.h"
#include "cli/cli_commands.h"
#include "platform/file.h"
#include "platform/profile_file.h"

namespace quillon {

namespace {

int cli_error(CliRun& run, const std::string& what) {
  std::fprintf(stderr, "quillon %s: %s\n", run.command.c_str(), what.c_str());
  return kExitError;
}

// Opens FILE and checks it is listed as an IFO; the contents page is then in the listing.
bool open_ifo(CliRun& run, const std::string& path) {
  if (!open_input(run, path)) return false;
  if (run.session.app.file.kind != FileKind::ifo) {
    cli_error(run, path + " is not an .IFO file");
    return false;
  }
  return true;
}

// The contents page again, for the result the Open command does not keep.
bool contents_page(CliRun& run) {
  Session& s = run.session;
  s.app.listing.clear();
  return show_ifo_contents(s) == 1;
}

}  // namespace

int cli_contents(CliRun& run, const CliArgs& args) {
  if (!open_ifo(run, args.positional[0])) return kExitError;
  bool ifo = contents_page(run);
  print_listing(run.session.app.listing);
  // A page that says where the file is cut exits 1 like any reported error.
  return ifo && !run.session.ifo.table_cut ? exit_status(run) : kExitError;
}

int cli_table(CliRun& run, const CliArgs& args) {
  if (!open_ifo(run, args.positional[0])) return kExitError;
  Session& s = run.session;
  const std::string& prefix = args.positional[1];
  if (!contents_page(run)) {
    print_listing(s.app.listing);
    return kExitError;
  }
  int found = -1;
  const auto& lines = s.app.listing.lines();
  for (std::size_t i = 0; i < lines.size() && found < 0; ++i)
    if (lines[i].compare(0, prefix.size(), prefix) == 0) found = static_cast<int>(i);
  if (found < 0) return cli_error(run, "no line of the contents page begins with " + prefix);
  std::string line = lines[static_cast<std::size_t>(found)];
  s.app.listing.select(found);
  details_command(s);
  if (!s.app.file.details_mode) return cli_error(run, "no Details for the line: " + line);
  print_listing(s.app.listing);
  // Details that say where the table or the file is cut exit 1 like a reported error.
  return s.ifo.table_cut ? kExitError : exit_status(run);
}

int cli_disassemble(CliRun& run, const CliArgs& args) {
  if (!open_ifo(run, args.positional[0])) return kExitError;
  Session& s = run.session;
  if (!contents_page(run)) return cli_error(run, args.positional[0] + " is not a VMG or VTS IFO");
  // The list file must come back through assemble, which goes by its name.
  const std::string name = path_file_name(args.value("-o").value_or(
      s.app.file.file_name.size() >= 3
          ? s.app.file.file_name.substr(0, s.app.file.file_name.size() - 3) + "INI"
          : std::string()));
  const std::string mismatch = list_file_name_mismatch(s, name);
  if (!mismatch.empty() && args.value("-o") != "-")
    return usage_error(run.command, "'" + name + "' is not a name assemble takes: " + mismatch +
                                        "; give it with -o");
  // Without -o the list file takes the name the save dialog proposes, in the current directory.
  if (auto out = args.value("-o"))
    run.shell.file_answers.push_back(*out);
  else
    run.shell.save_directory = ".";
  s.ifo.annotate_list_file = args.has("--annotate");
  disassemble_command(s);
  if (run.shell.saved_paths().empty()) return cli_error(run, "no list file name");
  return exit_status(run);
}

int cli_assemble(CliRun& run, const CliArgs& args) {
  const std::string& list = args.positional[0];
  run.shell.assume_yes = args.has("--yes");
  run.session.ifo.assembly.doubt =
      args.has("--force") ? AssemblyDoubt::force : AssemblyDoubt::refuse;
  run.session.ifo.assembly.vob_dir = args.value("--vobs").value_or("");
  run.session.ifo.assembly.vob_dir_can_be_named = true;
  run.session.ifo.assembly.write_backup = !args.has("--no-bup");
  // Without -o the object file the save dialog proposes: the list file's name as
  // an IFO beside it, in the case of the file there.
  if (auto object = args.value("-o")) {
    run.shell.file_answers.push_back(*object);
  } else {
    const std::string dir = list.find('/') == std::string::npos ? "." : path_directory(list);
    run.shell.save_directory = dir.empty() ? "/" : dir;
  }
  AssemblyResult r = assemble_list_file(run.session, list);
  // The lines naming the tables the assembly left out.
  print_listing(run.session.app.listing);
  // Written is done: what was said on the way (questions answered Yes) were warnings.
  return r == AssemblyResult::written ? kExitOk : kExitError;
}

int cli_batch_options(int argc, char** argv, bool window_available) {
  int count = 0;
  bool yes = false, force = false, no_bup = false;
  std::string vob_dir;
  std::string list, object, stray;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-asm=", 5) == 0) {
      list = argv[i] + 5;
      ++count;
    } else if (std::strncmp(argv[i], "-obj=", 5) == 0) {
      object = argv[i] + 5;
      ++count;
    } else if (std::strcmp(argv[i], "--yes") == 0) {
      yes = true;
    } else if (std::strcmp(argv[i], "--force") == 0) {
      force = true;
    } else if (std::strcmp(argv[i], "--no-bup") == 0) {
      no_bup = true;
    } else if (std::strcmp(argv[i], "--vobs") == 0 && i + 1 < argc) {
      vob_dir = argv[++i];
    } else if (stray.empty()) {
      stray = argv[i];
    }
  }
  if (count == 0) return kNotBatch;
  if (count != 2) {
    // The window ignores a count other than two; without it there is nothing else to do.
    if (window_available) return kBatchOpensWindow;
    return usage_error("-asm=", "give -asm=LIST.INI and -obj=OBJECT.IFO once each");
  }
  // A script that mistyped a word should hear of it rather than get an assembly it did not ask for.
  if (!stray.empty()) return usage_error("-asm=", "unknown argument " + stray);
  CliRun run;
  run.command = "-asm=";
  run.shell.assume_yes = yes;
  run.session.ifo.assembly.doubt = force ? AssemblyDoubt::force : AssemblyDoubt::refuse;
  run.session.ifo.assembly.vob_dir = vob_dir;
  run.session.ifo.assembly.vob_dir_can_be_named = true;
  run.session.ifo.assembly.write_backup = !no_bup;
  run.session.ifo.list_file_path = list;
  run.session.ifo.object_file_path = object;
  AssemblyResult r = batch_assembly(run.session);
  print_listing(run.session.app.listing);
  return r == AssemblyResult::written ? kExitOk : kExitError;
}

}  // namespace quillon
