// extract: the Extract command with its choices and Save As answers from the options.
#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_commands.h"
#include "demux/extract.h"
#include "platform/file.h"

namespace quillon {

int cli_extract(CliRun& run, const CliArgs& args) {
  bool audio = args.has("--audio"), video = args.has("--video"), stills = args.has("--stills"),
       subpictures = args.has("--subpictures");
  if (!audio && !video && !stills && !subpictures)
    return usage_error(run.command,
                       "say what to extract: --audio, --video, --stills and/or --subpictures");
  std::string dir = args.value("-d").value_or(".");
  if (!is_directory(dir)) {
    std::fprintf(stderr, "quillon %s: %s is not a directory\n", run.command.c_str(), dir.c_str());
    return kExitError;
  }
  if (!open_input(run, args.positional[0])) return kExitError;
  Session& s = run.session;
  s.demux.start_run();
  s.demux.keep_existing_files = !args.has("--force");
  run.shell.save_directory = dir;
  // A dialog with a default name is answered with it inside DIR; the others get these.
  auto run_one = [&](void (*extraction)(Session&), const char* name) {
    run.shell.file_answers.clear();
    if (name) run.shell.file_answers.push_back(dir + "/" + name);
    extraction(s);
    run.shell.file_answers.clear();
  };
  // The order of the Extract command; the listing keeps what the last one left.
  if (audio) run_one(extract_audio, nullptr);
  if (video) run_one(extract_video, "video.M2V");
  if (stills) run_one(extract_stills, "stills.M2V");
  if (subpictures) run_one(extract_subpictures, "subpicture.SUP");
  print_listing(s.app.listing);
  if (s.demux.existing_file_kept)
    std::fprintf(stderr, "quillon %s: existing files are kept; --force replaces them\n",
                 run.command.c_str());
  bool failed = s.demux.illegal_record_reported || s.demux.file_error_reported;
  return failed ? kExitError : exit_status(run);
}

}  // namespace quillon
