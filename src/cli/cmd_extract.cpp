// extract: the Extract command with its choices and Save As answers from the options.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/extract_command.h"
#include "app/title_extract.h"
#include "cli/cli.h"
#include "cli/cli_commands.h"
#include "platform/file.h"
#include "platform/input_file.h"
#include "platform/output_file.h"

namespace quillon {

namespace {

// The first interrupt asks the extraction to stop as a Cancel does (outputs
// finished, partial files named); a second one ends the process at once, with
// the temporary files removed.
volatile std::sig_atomic_t g_stop_signal = 0;

void on_interrupt(int sig) {
  if (g_stop_signal != 0) {
    remove_live_outputs();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_stop_signal = sig;
}

class InterruptsStopTheRun {
 public:
  InterruptsStopTheRun() {
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    // Restarted calls: a stop request must not make a read or write fail.
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &old_[i]);
    // A file size limit makes writes fail with EFBIG, reported like a full disk.
    old_xfsz_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~InterruptsStopTheRun() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old_[i], nullptr);
    std::signal(SIGXFSZ, old_xfsz_);
  }
  InterruptsStopTheRun(const InterruptsStopTheRun&) = delete;
  InterruptsStopTheRun& operator=(const InterruptsStopTheRun&) = delete;

 private:
  static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction old_[3]{};
  void (*old_xfsz_)(int) = SIG_DFL;
};

int error(const CliRun& run, const std::string& text) {
  std::fprintf(stderr, "quillon %s: %s\n", run.command.c_str(), text.c_str());
  return kExitError;
}

// The folders a run made for -d, the deepest first. A run that leaves nothing
// in them (a refused title, nothing found to extract) takes them away again,
// so a mistyped command leaves no trace; a folder that was there before, or
// holds anything, stays.
class FoldersMade {
 public:
  FoldersMade() = default;
  FoldersMade(const FoldersMade&) = delete;
  FoldersMade& operator=(const FoldersMade&) = delete;
  ~FoldersMade() {
    // rmdir removes only an empty folder; the first one that is not ends it.
    for (const std::filesystem::path& p : made_)
      if (::rmdir(p.c_str()) != 0) break;
  }
  // Notes the folders of dir that are not there yet, before they are made.
  void note_missing(const std::string& dir) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(dir, ec).lexically_normal();
    if (ec) return;
    if (p.filename().empty()) p = p.parent_path();
    made_.clear();
    for (; !p.empty() && p != p.parent_path(); p = p.parent_path()) {
      if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) break;
      made_.push_back(p);
    }
  }

 private:
  std::vector<std::filesystem::path> made_;
};

// The folder -d names, made when it is not there; why it can not hold the outputs, or empty.
std::string folder_problem(const std::string& dir, FoldersMade& made) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
    return dir + " is a file, not a directory; -d names the directory for the outputs";
  made.note_missing(dir);
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !is_directory(dir))
    return "can not create the directory " + dir + ": " +
           (ec ? ec.message() : std::string("not a directory"));
  // Said once here, not once for each output after the input is read.
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return "can not write in the directory " + dir + ": " + std::strerror(errno);
  return {};
}

// Why -d names no folder to write in: one inside a disc image; empty otherwise.
std::string image_folder_problem(const std::string& dir) {
  auto through = split_image_path(dir);
  if (!through) return {};
  return "can not write in " + dir + ": it lies inside the disc image " + through->image +
         ", and nothing is ever written into an image; give -d a folder outside it";
}

// N, or F-L, of positive numbers.
bool parse_range(const std::string& text, int& first, int& last) {
  char* end = nullptr;
  long a = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || a < 1 || a > 9999) return false;
  long b = a;
  if (*end == '-') {
    const char* from = end + 1;
    b = std::strtol(from, &end, 10);
    if (end == from || b < 1 || b > 9999) return false;
  }
  if (*end != '\0') return false;
  first = static_cast<int>(a);
  last = static_cast<int>(b);
  return true;
}

int extract_disc_title(CliRun& run, const CliArgs& args, const std::string& dir) {
  if (args.positional.size() != 1)
    return usage_error(run.command,
                       "--title takes one DISC: a VIDEO_TS folder, its parent, a "
                       "file in it or a disc image");
  TitleRequest req;
  req.disc = args.positional[0];
  req.folder = dir;
  int last = 0;
  if (!parse_range(*args.value("--title"), req.choice.title, last) || last != req.choice.title)
    return usage_error(run.command,
                       "--title needs a title number, not '" + *args.value("--title") + "'");
  if (auto angle = args.value("--angle")) {
    int a2 = 0;
    if (!parse_range(*angle, req.choice.angle, a2) || a2 != req.choice.angle)
      return usage_error(run.command, "--angle needs an angle number, not '" + *angle + "'");
  }
  if (auto chapters = args.value("--chapters")) {
    if (!parse_range(*chapters, req.choice.first_chapter, req.choice.last_chapter) ||
        req.choice.first_chapter > req.choice.last_chapter)
      return usage_error(run.command,
                         "--chapters needs FIRST-LAST (or one chapter), not '" + *chapters + "'");
  }
  req.mkv = args.value("--mkv");
  Session& s = run.session;
  s.demux.keep_existing_files = !args.has("--force");
  s.demux.keep_going = args.has("--keep-going");
  g_stop_signal = 0;
  s.demux.stop_request = &g_stop_signal;
  bool ok = false;
  {
    InterruptsStopTheRun interrupts;
    ok = extract_title(s, req);
  }
  s.demux.stop_request = nullptr;
  // The report of what was written goes to standard error with the messages.
  for (const std::string& line : s.app.listing.lines()) std::fprintf(stderr, "%s\n", line.c_str());
  s.app.listing.clear();
  if (g_stop_signal) {
    std::fprintf(stderr, "quillon %s: interrupted (%s)\n", run.command.c_str(),
                 strsignal(g_stop_signal));
    return 128 + g_stop_signal;
  }
  if (s.demux.existing_file_kept)
    std::fprintf(stderr, "quillon %s: existing files are kept; --force replaces them\n",
                 run.command.c_str());
  return ok ? kExitOk : kExitError;
}

}  // namespace

int cli_extract(CliRun& run, const CliArgs& args) {
  if (args.value("--title") || args.value("--angle") || args.value("--chapters") ||
      args.value("--mkv")) {
    if (!args.value("--title"))
      return usage_error(run.command, "--angle, --chapters and --mkv go with --title N");
    if (args.has("--audio") || args.has("--video") || args.has("--stills") ||
        args.has("--subpictures") || args.value("--stream"))
      return usage_error(run.command,
                         "--title takes every stream of the title; --audio, --video, --stills, "
                         "--subpictures and --stream are for whole files");
    std::string dir = args.value("-d").value_or(".");
    if (std::string why = image_folder_problem(dir); !why.empty()) return error(run, why);
    FoldersMade made;
    if (std::string why = folder_problem(dir, made); !why.empty()) return error(run, why);
    return extract_disc_title(run, args, dir);
  }
  bool audio = args.has("--audio"), video = args.has("--video"), stills = args.has("--stills"),
       subpictures = args.has("--subpictures");
  if (!audio && !video && !stills && !subpictures)
    return usage_error(run.command,
                       "say what to extract: --audio, --video, --stills and/or --subpictures");
  Session& s = run.session;
  s.demux.stream_filter.clear();
  for (const auto& [name, value] : args.all_values) {
    if (name != "--stream") continue;
    auto id = parse_stream_id(value);
    if (!id)
      return usage_error(run.command, "--stream needs a stream id: " + extractable_stream_ranges() +
                                          ", not '" + value + "'");
    s.demux.stream_filter.push_back(*id);
  }
  const std::vector<std::string>& inputs = args.positional;
  if (std::string why = extract_inputs_problem(inputs); !why.empty()) return error(run, why);
  if (std::string warning = part_order_warning(inputs); !warning.empty())
    std::fprintf(stderr, "quillon %s: warning: %s\n", run.command.c_str(), warning.c_str());

  std::string dir = args.value("-d").value_or(".");
  if (std::string why = image_folder_problem(dir); !why.empty()) return error(run, why);
  FoldersMade made;
  if (std::string why = folder_problem(dir, made); !why.empty()) return error(run, why);

  if (!open_input(run, inputs[0])) return kExitError;
  s.demux.joined_inputs.clear();
  for (std::size_t i = 1; i < inputs.size(); ++i) {
    std::string why;
    InputFile f = InputFile::open(inputs[i], why);
    if (!f.is_open())
      return error(run,
                   why.empty() ? "can not open " + inputs[i] + ": " + std::strerror(errno) : why);
    s.demux.joined_inputs.push_back(JoinedInput{inputs[i], std::move(f)});
  }
  s.demux.start_run();
  s.demux.keep_existing_files = !args.has("--force");
  s.demux.keep_going = args.has("--keep-going");
  g_stop_signal = 0;
  s.demux.stop_request = &g_stop_signal;
  InterruptsStopTheRun interrupts;
  // What the extractions write in the listing is a report (an illegal record, a
  // record passed over): it goes to standard error with the messages.
  ExtractChoices kinds;
  kinds.audio = audio;
  kinds.video = video;
  kinds.stills = stills;
  kinds.subpictures = subpictures;
  extract_into_folder(s, kinds, dir);
  for (const std::string& line : s.app.listing.lines()) std::fprintf(stderr, "%s\n", line.c_str());
  s.app.listing.clear();
  s.demux.stop_request = nullptr;
  if (s.demux.existing_file_kept)
    std::fprintf(stderr, "quillon %s: existing files are kept; --force replaces them\n",
                 run.command.c_str());
  if (g_stop_signal) {
    std::fprintf(stderr, "quillon %s: interrupted (%s)\n", run.command.c_str(),
                 strsignal(g_stop_signal));
    return 128 + g_stop_signal;
  }
  bool failed = s.demux.illegal_record_reported || s.demux.file_error_reported ||
                s.demux.existing_file_kept || s.demux.stopped;
  // A script asking for streams the input does not hold learns that nothing was written.
  if (!failed && s.demux.run_outputs.empty()) {
    std::fprintf(stderr,
                 "quillon %s: nothing was extracted: %s holds none of the streams asked for\n",
                 run.command.c_str(), inputs.size() == 1 ? inputs[0].c_str() : "the input");
    return kExitError;
  }
  return failed ? kExitError : kExitOk;
}

}  // namespace quillon
