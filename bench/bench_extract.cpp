// Audio and video extraction of a VOB of at least 1 GiB from the page cache, beside
// cat, cp and ffmpeg's -c copy demux of the same streams, all in the same run.
//   bench_extract [--vob FILE] [--out DIR] [--runs N]
// Without --vob the sample title VOB is concatenated into /tmp/quillon-bench/BIG_1.VOB.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "demux/extract.h"
#include "platform/file.h"
#include "session/session.h"
#include "support/scripted_shell.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::uint64_t file_size(const std::string& p) {
  std::error_code ec;
  auto n = fs::file_size(p, ec);
  return ec ? 0 : n;
}

void make_big_vob(const std::string& sample, const std::string& big) {
  if (file_size(big) >= (1ull << 30)) return;
  fs::create_directories(fs::path(big).parent_path());
  std::string data;
  if (!quillon::read_whole_file(sample, data) || data.empty()) {
    std::fprintf(stderr, "cannot read %s\n", sample.c_str());
    std::exit(1);
  }
  quillon::File out = quillon::File::create(big);
  std::uint64_t written = 0;
  while (written < (1ull << 30)) {
    if (!out.write(data)) {
      std::fprintf(stderr, "cannot write %s\n", big.c_str());
      std::exit(1);
    }
    written += data.size();
  }
}

double seconds_of(const std::function<void()>& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double best_of(int runs, const std::function<void()>& prepare, const std::function<void()>& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    prepare();
    best = std::min(best, seconds_of(f));
  }
  return best;
}

void shell_or_die(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    std::exit(1);
  }
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

void extract_in_process(const std::string& vob, const std::string& dir, bool audio) {
  quillon::ScriptedShell shell;
  quillon::Session s(shell, quillon::SessionConfig{dir + "/settings.ini", dir});
  quillon::open_path(s, vob, false);
  if (audio) {
    for (const char* n : {"audio00.AC3", "audio00.MPA"}) shell.answer_file(dir + "/" + n);
    quillon::extract_audio(s);
  } else {
    shell.answer_file(dir + "/video.M2V");
    quillon::extract_video(s);
  }
  if (!shell.messages.empty() || !s.app.listing.empty()) {
    std::fprintf(stderr, "extraction reported a problem\n");
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string vob = "/tmp/quillon-bench/BIG_1.VOB";
  std::string out = "/tmp/quillon-bench/out";
  int runs = 3;
  bool given = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--vob") {
      vob = argv[i + 1];
      given = true;
    } else if (a == "--out") {
      out = argv[i + 1];
    } else if (a == "--runs") {
      runs = std::max(1, std::atoi(argv[i + 1]));
    }
  }
  if (!given)
    make_big_vob(
        (fs::path(__FILE__).parent_path().parent_path() / "tests/data/sample/VIDEO_TS/VTS_01_1.VOB")
            .string(),
        vob);
  fs::create_directories(out);
  const double mb = static_cast<double>(file_size(vob)) / 1e6;
  auto q = [](const std::string& s) { return "'" + s + "'"; };
  auto clean = [&]() {
    for (const auto& e : fs::directory_iterator(out)) fs::remove_all(e.path());
  };
  shell_or_die("cat " + q(vob) + " > /dev/null");  // into the page cache

  std::printf("input %s: %.0f MB, best of %d runs\n", vob.c_str(), mb, runs);
  auto report = [&](const char* what, double secs) {
    std::printf("%-42s %8.3f s %8.0f MB/s\n", what, secs, mb / secs);
    std::fflush(stdout);
    return mb / secs;
  };
  double cat =
      report("cat FILE > /dev/null",
             best_of(runs, clean, [&] { shell_or_die("cat " + q(vob) + " > /dev/null"); }));
  double cp = report("cp FILE DIR", best_of(runs, clean, [&] {
                       shell_or_die("cp " + q(vob) + " " + q(out + "/copy.VOB"));
                     }));
  double ff_audio = 0, ff_video = 0;
  if (have("ffmpeg")) {
    ff_audio = report("ffmpeg -c copy -f ac3 (AC-3 0x80)", best_of(runs, clean, [&] {
                        shell_or_die("ffmpeg -nostdin -loglevel fatal -y -i " + q(vob) +
                                     " -map 0:i:0x80 -c copy -f ac3 " + q(out + "/ff.ac3"));
                      }));
    ff_video = report("ffmpeg -c copy -f mpeg2video (0xE0)", best_of(runs, clean, [&] {
                        shell_or_die("ffmpeg -nostdin -loglevel fatal -y -i " + q(vob) +
                                     " -map 0:i:0x1e0 -c copy -f mpeg2video " + q(out + "/ff.m2v"));
                      }));
  }
  double audio = report("extract_audio (AC-3 and MPEG audio)",
                        best_of(runs, clean, [&] { extract_in_process(vob, out, true); }));
  double video =
      report("extract_video", best_of(runs, clean, [&] { extract_in_process(vob, out, false); }));
  clean();
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  std::printf("peak RSS of this process (extractions only): %.1f MiB\n", ru.ru_maxrss / 1024.0);
  std::printf("audio: %.2f x ffmpeg, %.2f of cat (targets 3 and 0.5)\n",
              ff_audio > 0 ? audio / ff_audio : 0.0, audio / cat);
  std::printf("video: %.2f x ffmpeg, %.2f of cp (targets 4 and 0.5)\n",
              ff_video > 0 ? video / ff_video : 0.0, video / cp);
  return 0;
}
