// A list file of 100,000 keys written and read back through the list-file
// functions the disassemblers and assembly readers use: in-memory writes, one
// atomic save, one load, then every key looked up. Prints the time of each
// step (best of five runs) and the peak resident memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ifo/ifo_context.h"
#include "ifo/list_file.h"
#include "platform/file.h"
#include "platform/format.h"
#include "session/session.h"
#include "support/scripted_shell.h"

using namespace quillon;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Times {
  double write = 0, save = 0, load = 0, lookup = 0;
};

// The shapes the tables give: one long section (a VOBU address map) or many short ones
// (program chains of a title set).
Times run(const std::string& path, int keys, int keys_per_section) {
  ScriptedShell shell;
  Session session(shell, SessionConfig{});
  IfoContext s = ifo_context(session);
  Times t;
  auto t0 = Clock::now();
  start_list_file(s, path);
  for (int i = 0; i < keys; ++i)
    put_valuef(s, format("vts_vobu_admap%04d", i / keys_per_section),
               format("vobu_sa%06d", i % keys_per_section), "%d", i * 7);
  t.write = ms_since(t0);
  t0 = Clock::now();
  if (!save_list_file(s)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  t.save = ms_since(t0);

  t0 = Clock::now();
  if (!load_list_file(s, path)) std::exit(1);
  t.load = ms_since(t0);
  t0 = Clock::now();
  long long sum = 0;
  int missing = 0;
  for (int i = 0; i < keys; ++i) {
    auto v = lookup_value(s, format("VTS_VOBU_ADMAP%04d", i / keys_per_section),
                          format("VOBU_SA%06d", i % keys_per_section));
    if (v)
      sum += std::atoll(v->c_str());
    else
      ++missing;
  }
  t.lookup = ms_since(t0);
  long long expect = 7LL * keys * (keys - 1) / 2;
  if (missing || sum != expect) {
    std::fprintf(stderr, "read back wrong: %d missing, sum %lld, expected %lld\n", missing, sum,
                 expect);
    std::exit(1);
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  int keys = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string dir = "/tmp";
  if (const char* tmp = std::getenv("TMPDIR")) dir = tmp;
  std::string path = dir + format("/quillon-bench-list-%d.ini", static_cast<int>(getpid()));
  std::printf("list file of %d keys (%s)\n", keys, path.c_str());
  for (int per_section : {keys, 100}) {
    Times best{1e30, 1e30, 1e30, 1e30};
    for (int round = 0; round < 5; ++round) {
      Times t = run(path, keys, per_section);
      best.write = std::min(best.write, t.write);
      best.save = std::min(best.save, t.save);
      best.load = std::min(best.load, t.load);
      best.lookup = std::min(best.lookup, t.lookup);
    }
    std::printf(
        "%6d keys per section: write %.1f ms, save %.1f ms, load %.1f ms, "
        "look up all %.1f ms, total %.1f ms, file %llu bytes\n",
        per_section, best.write, best.save, best.load, best.lookup,
        best.write + best.save + best.load + best.lookup,
        static_cast<unsigned long long>(File::open_read(path).length()));
  }
  remove_file(path);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak RSS %.1f MiB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
  return 0;
}
