// Audio and video extraction of a VOB of at least 1 GiB from the page cache, beside
// cat, cp and ffmpeg writing the same streams, all in the same run.
//   bench_extract [--vob FILE] [--out DIR] [--runs N] [--only audio|video]
// --only runs that extraction alone, without the other programs (for perf and strace).
// Without --vob the sample title VOB is concatenated into /tmp/quillon-bench/BIG_1.VOB.
// Any VOB will do: every Save As dialog is answered with its default name in the
// output directory, and ffmpeg is given the streams the extraction wrote.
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

double cpu_seconds() {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  auto s = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
  };
  return s(ru.ru_utime) + s(ru.ru_stime);
}

// Seconds of each run, sorted; cpu, when given, gets the process's CPU seconds of
// each run (sorted too): the time not spent waiting for the disk.
std::vector<double> timed_runs(int runs, const std::function<void()>& prepare,
                               const std::function<void()>& f, std::vector<double>* cpu = nullptr) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    prepare();
    double c0 = cpu_seconds();
    auto t0 = Clock::now();
    f();
    t.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    if (cpu) cpu->push_back(cpu_seconds() - c0);
  }
  std::sort(t.begin(), t.end());
  if (cpu) std::sort(cpu->begin(), cpu->end());
  return t;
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

// Answers every Save As dialog with its default name (video.M2V for the
// extraction that has none) in one directory.
class DefaultNames : public quillon::ScriptedShell {
 public:
  explicit DefaultNames(std::string dir) : dir_(std::move(dir)) {}
  bool save_file_dialog(quillon::FileDialogRecord& r) override {
    r.file_name = dir_ + "/" + (r.file_name.empty() ? std::string("video.M2V") : r.file_name);
    return true;
  }

 private:
  std::string dir_;
};

void extract_in_process(const std::string& vob, const std::string& dir, bool audio) {
  DefaultNames shell(dir);
  quillon::Session s(shell, quillon::SessionConfig{dir + "/settings.ini", dir});
  quillon::open_path(s, vob, false);
  s.demux.start_run();
  if (audio)
    quillon::extract_audio(s);
  else
    quillon::extract_video(s);
  if (!shell.messages.empty() || !s.app.listing.empty()) {
    std::fprintf(stderr, "extraction reported a problem\n");
    std::exit(1);
  }
}

// The ffmpeg output options that write the same streams as the files in dir.
std::string ffmpeg_maps(const std::string& dir, const std::string& to) {
  std::string maps;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string f = e.path().filename();
    if (f.size() != 11 || f.rfind("audio", 0) != 0) continue;
    int n = std::atoi(f.substr(5, 2).c_str());
    std::string ext = f.substr(8);
    char id[16];
    std::string m;
    if (ext == "AC3") m = (std::snprintf(id, sizeof id, "0x%x", 0x80 + n), "-c copy -f ac3");
    if (ext == "DTS") m = (std::snprintf(id, sizeof id, "0x%x", 0x88 + n), "-c copy -f dts");
    if (ext == "MPA") m = (std::snprintf(id, sizeof id, "0x%x", 0x1c0 + n), "-c copy -f mp2");
    if (ext == "WAV") m = (std::snprintf(id, sizeof id, "0x%x", 0xa0 + n), "-c:a pcm_s16le -f wav");
    if (m.empty()) continue;
    maps += std::string(" -map 0:i:") + id + " " + m + " '" + to + "/ff_" + f + "'";
  }
  return maps;
}

}  // namespace

int main(int argc, char** argv) {
  std::string vob = "/tmp/quillon-bench/BIG_1.VOB";
  std::string out = "/tmp/quillon-bench/out";
  int runs = 5;
  bool given = false;
  std::string only;
  for (int i = 1; i < argc; i += 2) {
    std::string a = argv[i];
    if (i + 1 >= argc || (a != "--vob" && a != "--out" && a != "--runs" && a != "--only")) {
      std::fprintf(
          stderr,
          "usage: bench_extract [--vob FILE] [--out DIR] [--runs N] [--only audio|video]\n");
      return 2;
    }
    if (a == "--only") {
      only = argv[i + 1];
    } else if (a == "--vob") {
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

  // Which streams the audio extraction writes, for ffmpeg to write the same.
  clean();
  extract_in_process(vob, out, true);
  std::string maps = ffmpeg_maps(out, out);
  std::vector<std::string> streams;
  for (const auto& e : fs::directory_iterator(out)) streams.push_back(e.path().filename());
  std::sort(streams.begin(), streams.end());

  std::printf("input %s: %.0f MB, %d runs each; rates as best (median, worst)\n", vob.c_str(), mb,
              runs);
  std::printf("audio streams:");
  for (const std::string& s : streams) std::printf(" %s", s.c_str());
  std::printf("\n");
  auto report = [&](const char* what, const std::vector<double>& t) {
    double best = mb / t.front(), median = mb / t[t.size() / 2], worst = mb / t.back();
    std::printf("%-44s %7.0f MB/s (%5.0f, %5.0f)\n", what, best, median, worst);
    std::fflush(stdout);
    return best;
  };
  const bool audio_runs = only != "video", video_runs = only != "audio", peers = only.empty();
  double cat = 0, cp = 0, ff_audio = 0, ff_video = 0, audio = 0, video = 0;
  if (peers) {
    cat = report("cat FILE > /dev/null",
                 timed_runs(runs, clean, [&] { shell_or_die("cat " + q(vob) + " > /dev/null"); }));
    cp = report("cp FILE DIR", timed_runs(runs, clean, [&] {
                  shell_or_die("cp " + q(vob) + " " + q(out + "/copy.VOB"));
                }));
  }
  if (peers && have("ffmpeg")) {
    ff_audio = report("ffmpeg, the same audio streams", timed_runs(runs, clean, [&] {
                        shell_or_die("ffmpeg -nostdin -loglevel fatal -y -i " + q(vob) + maps);
                      }));
    ff_video = report("ffmpeg -c copy -f mpeg2video (0xE0)", timed_runs(runs, clean, [&] {
                        shell_or_die("ffmpeg -nostdin -loglevel fatal -y -i " + q(vob) +
                                     " -map 0:i:0x1e0 -c copy -f mpeg2video " + q(out + "/ff.m2v"));
                      }));
  }
  // New outputs are not flushed to the disk, as ffmpeg's and cp's are not. The
  // CPU rate counts the user and system time of the scan and its reading thread.
  std::vector<double> audio_cpu, video_cpu;
  if (audio_runs) {
    audio = report("extract_audio (every audio stream)",
                   timed_runs(
                       runs, clean, [&] { extract_in_process(vob, out, true); }, &audio_cpu));
    report("  its CPU time (both threads)", audio_cpu);
  }
  if (video_runs) {
    video = report("extract_video",
                   timed_runs(
                       runs, clean, [&] { extract_in_process(vob, out, false); }, &video_cpu));
    report("  its CPU time (both threads)", video_cpu);
  }
  clean();
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  std::printf("peak RSS of this process (extractions only): %.1f MiB\n",
              static_cast<double>(ru.ru_maxrss) / 1024.0);
  if (!peers) return 0;
  std::printf("audio: %.2f x ffmpeg, %.2f of cat (best runs; goals: above ffmpeg, 0.5 of cat)\n",
              ff_audio > 0 ? audio / ff_audio : 0.0, audio / cat);
  std::printf("video: %.2f x ffmpeg, %.2f of cp (best runs)\n",
              ff_video > 0 ? video / ff_video : 0.0, video / cp);
  return 0;
}
