// A title set IFO with large address tables (a VOBU address map of 200,000
// entries, 2,000 cells, a time map of 20,000 entries) and the same at half
// the size: opened, shown, disassembled into a list file and assembled back,
// each step timed, the assembled file compared with the original byte for
// byte. Each size runs in a child process of its own so that its peak
// resident memory is its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/ifo_commands.h"
#include "ifo/ifo_context.h"
#include "ifo/ifo_drivers.h"
#include "ifo/list_file.h"
#include "ifo/values.h"
#include "ifo/whole_file.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/output_file.h"
#include "session/session.h"
#include "support/scripted_shell.h"
#include "support/temp_dir.h"

using namespace quillon;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct Shape {
  std::uint32_t vobus, vobs, cells_per_vob, tmap_entries;
};

// The tables in the order and on the sectors the title set assembly places
// them, so that the assembled file can equal the generated one.
std::vector<std::uint8_t> make_title_set_ifo(const Shape& shape) {
  ByteWriter f;
  f.zeros(kSectorSize);
  std::memcpy(f.data().data(), "DVDVIDEO-VTS", 12);
  f.put_u8(33, 0x11);
  f.put_u32(128, 2047);  // end byte address of VTSI_MAT

  auto table = [&](std::uint16_t sa_offset, auto&& body) {
    std::size_t start = f.size();
    f.put_u32(sa_offset, static_cast<std::uint32_t>(start / kSectorSize));
    body(start);
    f.pad_to(kSectorSize);
  };
  table(204, [&](std::size_t) {  // VTS_PGCIT without chains: the chains are not measured here
    f.u16(0);
    f.u16(0);
    f.u32(7);
  });
  table(212, [&](std::size_t start) {  // VTS_TMAPT: one map
    f.u16(1);
    f.u16(0);
    f.u32(0);
    f.u32(12);
    f.u8(1);
    f.u8(0);
    f.u16(static_cast<std::uint16_t>(shape.tmap_entries));
    for (std::uint32_t j = 0; j < shape.tmap_entries; ++j)
      f.u32(j * 25 | (j % 1000 == 999 ? 0x80000000u : 0));
    f.put_u32(start + 4, static_cast<std::uint32_t>(f.size() - start - 1));
  });
  table(224, [&](std::size_t start) {  // VTS_C_ADT
    f.u16(static_cast<std::uint16_t>(shape.vobs));
    f.u16(0);
    f.u32(0);
    std::uint32_t sector = 0;
    for (std::uint32_t v = 1; v <= shape.vobs; ++v)
      for (std::uint32_t c = 1; c <= shape.cells_per_vob; ++c) {
        f.u16(static_cast<std::uint16_t>(v));
        f.u8(static_cast<std::uint8_t>(c));
        f.u8(0);
        f.u32(sector);
        sector += shape.vobus / (shape.vobs * shape.cells_per_vob) * 20;
        f.u32(sector - 1);
      }
    f.put_u32(start + 4, static_cast<std::uint32_t>(f.size() - start - 1));
  });
  table(228, [&](std::size_t) {  // VTS_VOBU_ADMAP
    f.u32(4 * shape.vobus + 3);
    for (std::uint32_t i = 0; i < shape.vobus; ++i) f.u32(i * 20);
  });
  const auto tables = static_cast<std::uint32_t>(f.size() / kSectorSize) - 1;
  f.put_u32(28, tables);          // end sector of the IFO
  f.put_u32(196, tables + 1);     // the title VOBs (none here) follow the IFO
  f.put_u32(12, 2 * tables + 1);  // and the backup after them
  return f.data();
}

struct Figures {
  double open, view, disassemble, save, load, assemble, write;
  std::uint64_t ifo_bytes, list_bytes;
  long peak_kib;
  double rss_view, rss_disassembled, rss_loaded;  // resident MiB after those steps
  bool same;
  char why[160];
};

// Resident memory now, in MiB.
double rss_now() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double steps(const Figures& f) {
  return f.open + f.view + f.disassemble + f.load + f.assemble;
}

Figures run(const Shape& shape, const std::string& dir) {
  Figures r{};
  std::vector<std::uint8_t> ifo = make_title_set_ifo(shape);
  r.ifo_bytes = ifo.size();
  std::filesystem::create_directories(dir + "/in");
  std::filesystem::create_directories(dir + "/out");
  const std::string in = dir + "/in/VTS_01_0.IFO";
  const std::string list = dir + "/out/VTS_01_0.INI";
  const std::string out = dir + "/out/VTS_01_0.IFO";
  test::write_bytes(in, ifo);

  ScriptedShell shell;
  SessionConfig config;
  config.settings_path = dir + "/settings.ini";
  config.default_dir = dir;
  Session s(shell, config);
  // The contents page: every header step.
  auto t0 = Clock::now();
  open_path(s, in, false);
  r.open = ms_since(t0);
  // Details of the largest table: one line a VOBU.
  t0 = Clock::now();
  show_ifo_table_details(s, "VTS_VOBU_ADMAP");
  r.view = ms_since(t0);
  r.rss_view = rss_now();
  list_page(s, 0, 16);
  // Every table of the page into the list file in memory, then saved once.
  IfoContext c = ifo_context(s);
  t0 = Clock::now();
  disassemble_page(c, list);
  r.disassemble = ms_since(t0);
  r.rss_disassembled = rss_now();
  t0 = Clock::now();
  bool saved = static_cast<bool>(save_list_file(c));
  r.save = ms_since(t0);
  r.list_bytes = std::filesystem::file_size(list);
  close_file(s);
  // The list file loaded, every reader, placement and writers into the image.
  t0 = Clock::now();
  bool loaded = load_list_file(c, list);
  r.load = ms_since(t0);
  r.rss_loaded = rss_now();
  ByteWriter image;
  t0 = Clock::now();
  bool assembled = assemble_ifo(c, IfoSide::vts, out, image).done;
  r.assemble = ms_since(t0);
  // The object file written whole and renamed into place.
  t0 = Clock::now();
  OutputFile object = OutputFile::create(out, {});
  bool written = object.is_open() && object.write(Bytes(image.data())) && object.commit();
  r.write = ms_since(t0);

  std::string why;
  if (!saved || !loaded || !assembled || !written) why = "a step failed";
  for (const Message& m : shell.messages) why = m.caption + ": " + m.text;
  if (why.empty() && image.data() != ifo) {
    std::size_t at = 0;
    while (at < ifo.size() && at < image.size() && image.data()[at] == ifo[at]) ++at;
    why = format("the assembled file differs from byte %zu on", at);
  }
  r.same = why.empty();
  std::snprintf(r.why, sizeof r.why, "%s", why.c_str());
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  r.peak_kib = ru.ru_maxrss;
  return r;
}

void print(const char* label, const Shape& shape, const Figures& f) {
  std::printf(
      "%s: %u VOBUs, %u cells, %u time map entries; IFO %.2f MB, list file %.2f MB\n"
      "  open %.1f ms, Details of the VOBU map %.1f ms, disassemble %.1f ms, load %.1f ms, "
      "assemble %.1f ms (steps %.1f ms); saving the list file %.1f ms, writing the object file "
      "%.1f ms\n  peak RSS %.1f MiB (%.1f times the IFO, %.1f times the list file); resident after "
      "Details %.1f MiB, after disassembly %.1f MiB, after loading %.1f MiB\n  %s\n",
      label, shape.vobus, shape.vobs * shape.cells_per_vob, shape.tmap_entries,
      static_cast<double>(f.ifo_bytes) / 1e6, static_cast<double>(f.list_bytes) / 1e6, f.open,
      f.view, f.disassemble, f.load, f.assemble, steps(f), f.save, f.write,
      static_cast<double>(f.peak_kib) / 1024.0,
      static_cast<double>(f.peak_kib) * 1024.0 / static_cast<double>(f.ifo_bytes),
      static_cast<double>(f.peak_kib) * 1024.0 / static_cast<double>(f.list_bytes), f.rss_view,
      f.rss_disassembled, f.rss_loaded, f.same ? "the assembled file equals the original" : f.why);
}

// One size in a child process: its peak memory is its own. Best of runs by total time.
bool run_in_child(const Shape& shape, const std::string& dir, int runs, Figures& best) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(fds[0]);
    Figures b{};
    double best_total = 1e30;
    for (int i = 0; i < runs; ++i) {
      Figures f = run(shape, dir);
      double total = steps(f);
      if (total < best_total || !f.same) {
        best_total = total;
        b = f;
      }
      if (!f.same) break;
    }
    ssize_t n = write(fds[1], &b, sizeof b);
    _exit(n == static_cast<ssize_t>(sizeof b) ? 0 : 1);
  }
  close(fds[1]);
  ssize_t n = read(fds[0], &best, sizeof best);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return n == static_cast<ssize_t>(sizeof best) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string base = "/tmp/quillon-bench/ifo-tables";
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else if (a == "--dir" && i + 1 < argc)
      base = argv[++i];
    else {
      std::fprintf(stderr, "usage: bench_ifo_tables [--runs N] [--dir DIR]\n");
      return 2;
    }
  }
  const Shape full{200000, 200, 10, 20000};
  const Shape half{100000, 100, 10, 10000};
  Figures h{}, f{};
  if (!run_in_child(half, base + "/half", runs, h) ||
      !run_in_child(full, base + "/full", runs, f)) {
    std::fprintf(stderr, "bench_ifo_tables: a run failed\n");
    return 1;
  }
  print("half", half, h);
  print("full", full, f);
  std::printf(
      "growth from half to full: open %.2f, Details %.2f, disassemble %.2f, assemble %.2f, "
      "peak RSS %.2f (IFO %.2f)\n",
      f.open / h.open, f.view / h.view, f.disassemble / h.disassemble, f.assemble / h.assemble,
      static_cast<double>(f.peak_kib) / static_cast<double>(h.peak_kib),
      static_cast<double>(f.ifo_bytes) / static_cast<double>(h.ifo_bytes));
  if (h.same && f.same) std::filesystem::remove_all(base);
  return h.same && f.same ? 0 : 1;
}
