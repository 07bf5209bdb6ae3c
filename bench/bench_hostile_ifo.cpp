// The worst IFO files under 1 MB we know how to build, each put beside the sample disc's
// other IFO and run through every command that reads an IFO: contents, table (every line
// of the contents page), disassemble and disc. Each command runs as its own process, so
// its time and peak resident memory are its own; the budget is 2 s and 200 MB a command.
//   chains:   a title chain table of 4,000 search pointers all naming one chain of
//             118,535 commands
//   overlap:  the same, each pointer one byte further into the chain
//   ptt:      a part-of-title table of 20,000 units taking turns between the first
//             entry and the end of 225,000 entries
//   menus:    a menu unit table of 4,000 language units naming one unit, whose 4,000
//             chain pointers all name one chain of 118,000 commands
//   atrt:     a title set attribute table of 60,000 start addresses naming one record
// Exit status 1 when a command went over the budget or did not finish.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "platform/bytes.h"
#include "support/temp_dir.h"

using namespace quillon;

namespace {

namespace fs = std::filesystem;

constexpr double kSecondsBudget = 2.0;
constexpr long kMegabytesBudget = 200;

std::vector<std::uint8_t> read_file(const std::string& path) {
  std::vector<std::uint8_t> out(fs::file_size(path));
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f) {
    out.resize(std::fread(out.data(), 1, out.size(), f));
    std::fclose(f);
  }
  return out;
}

// The IFO with the table appended on sectors of its own and its start sector patched in.
std::vector<std::uint8_t> with_table(std::vector<std::uint8_t> ifo, std::uint16_t sa_offset,
                                     const std::vector<std::uint8_t>& table) {
  ifo.resize((ifo.size() + 2047) / 2048 * 2048, 0);
  ByteWriter w;
  w.bytes(ifo);
  w.put_u32(sa_offset, static_cast<std::uint32_t>(ifo.size() / 2048));
  w.bytes(table);
  return w.data();
}

// A program chain record with the given number of pre commands (jumps to title 1).
std::vector<std::uint8_t> chain(std::uint32_t commands) {
  ByteWriter w;
  w.zeros(236);
  w.put_u16(228, 236);
  w.u16(static_cast<std::uint16_t>(std::min<std::uint32_t>(commands, 65535)));
  w.u16(static_cast<std::uint16_t>(commands > 65535 ? commands - 65535 : 0));
  w.u16(0);
  w.u16(0xffff);
  for (std::uint32_t i = 0; i < commands; ++i) {
    w.u32(0x30020000);
    w.u32(0x00010000);
  }
  return w.data();
}

// A chain list: pointers naming the record at the offsets given (relative to the first
// record's place behind the pointers), then the record.
std::vector<std::uint8_t> chain_list(std::uint32_t pointers, const std::vector<std::uint8_t>& rec,
                                     std::uint32_t step) {
  ByteWriter w;
  const std::uint32_t first = 8 + 8 * pointers;
  w.u16(static_cast<std::uint16_t>(pointers));
  w.u16(0);
  w.u32(static_cast<std::uint32_t>(first + rec.size() - 1));
  for (std::uint32_t i = 0; i < pointers; ++i) {
    w.u32(0x81000000);
    w.u32(first + step * i);
  }
  w.bytes(rec);
  return w.data();
}

std::vector<std::uint8_t> part_of_title_table() {
  constexpr std::uint32_t kUnits = 20000, kEntries = 225000;
  const std::uint32_t first = 8 + 4 * kUnits, end = first + 4 * kEntries;
  ByteWriter w;
  w.u16(kUnits);
  w.u16(0);
  w.u32(end - 1);
  for (std::uint32_t n = 0; n < kUnits; ++n) w.u32(n % 2 ? end : first);
  for (std::uint32_t e = 0; e < kEntries; ++e) w.u32(0x00010001);
  return w.data();
}

std::vector<std::uint8_t> menu_unit_table() {
  constexpr std::uint32_t kUnits = 4000;
  std::vector<std::uint8_t> unit = chain_list(4000, chain(118000), 0);
  ByteWriter w;
  const std::uint32_t first = 8 + 8 * kUnits;
  w.u16(kUnits);
  w.u16(0);
  w.u32(static_cast<std::uint32_t>(first + unit.size() - 1));
  for (std::uint32_t i = 0; i < kUnits; ++i) {
    w.u8('e');
    w.u8('n');
    w.u8(0);
    w.u8(0x80);
    w.u32(first);
  }
  w.bytes(unit);
  return w.data();
}

std::vector<std::uint8_t> attribute_table(const std::vector<std::uint8_t>& vmg) {
  constexpr std::uint32_t kSets = 60000;
  const std::size_t at = 2048 * std::size_t{ByteReader(vmg).u32_at(vmgi::kVtsAtrtSa)};
  ByteWriter w;
  w.u16(static_cast<std::uint16_t>(kSets));
  w.u16(0);
  w.u32(8 + 4 * kSets + 776 - 1);
  for (std::uint32_t i = 0; i < kSets; ++i) w.u32(8 + 4 * kSets);
  w.bytes(Bytes(vmg).subspan(at + 12, 776));
  return w.data();
}

struct Run {
  double seconds = 0;
  long megabytes = 0;
  int status = -1;  // exit status; -1 when killed
};

// Runs quillon with the arguments, output thrown away, at most 30 s of processor time.
Run run_quillon(const std::vector<std::string>& args) {
  std::string binary = std::string(QUILLON_BUILD_DIR) + "/quillon";
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    rlimit cpu{30, 30};
    setrlimit(RLIMIT_CPU, &cpu);
    std::vector<char*> argv;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage use{};
  wait4(pid, &status, 0, &use);
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.megabytes = use.ru_maxrss / 1024;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The lines quillon prints for the arguments.
std::vector<std::string> lines_of(const std::vector<std::string>& args) {
  std::string command = std::string(QUILLON_BUILD_DIR) + "/quillon";
  for (const std::string& a : args) command += " '" + a + "'";
  test::CommandResult r = test::run_command(command);
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < r.out.size()) {
    std::size_t nl = r.out.find('\n', at);
    if (nl == std::string::npos) nl = r.out.size();
    out.push_back(r.out.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

}  // namespace

int main() {
  const std::string sample = std::string(QUILLON_SOURCE_DIR) + "/tests/data/sample/VIDEO_TS";
  const auto vmg = read_file(sample + "/VIDEO_TS.IFO");
  const auto vts = read_file(sample + "/VTS_01_0.IFO");
  struct Input {
    const char* name;
    bool title_set;
    std::vector<std::uint8_t> ifo;
  };
  const std::vector<std::uint8_t> big = chain(118535);
  std::vector<Input> inputs = {
      {"chains", true, with_table(vts, vtsi::kPgcitSa, chain_list(4000, big, 0))},
      {"overlap", true, with_table(vts, vtsi::kPgcitSa, chain_list(4000, big, 1))},
      {"ptt", true, with_table(vts, vtsi::kPttSrptSa, part_of_title_table())},
      {"menus", true, with_table(vts, vtsi::kMenuPgciUtSa, menu_unit_table())},
      {"atrt", false, with_table(vmg, vmgi::kVtsAtrtSa, attribute_table(vmg))},
  };
  double worst_seconds = 0;
  long worst_megabytes = 0;
  bool over = false;
  std::printf("%-8s %-44s %8s %6s %5s\n", "input", "command", "seconds", "MB", "exit");
  for (const Input& in : inputs) {
    test::TempDir dir;
    fs::create_directories(dir.file("VIDEO_TS"));
    test::write_bytes(dir.file("VIDEO_TS/VIDEO_TS.IFO"), in.title_set ? vmg : in.ifo);
    test::write_bytes(dir.file("VIDEO_TS/VTS_01_0.IFO"), in.title_set ? in.ifo : vts);
    const std::string ifo =
        dir.file(in.title_set ? "VIDEO_TS/VTS_01_0.IFO" : "VIDEO_TS/VIDEO_TS.IFO");
    if (in.ifo.size() >= (1u << 20))
      std::printf("%s: %zu bytes, not under 1 MB\n", in.name, in.ifo.size());
    std::vector<std::vector<std::string>> commands = {{"contents", ifo}};
    for (const std::string& line : lines_of({"contents", ifo}))
      if (!line.empty()) commands.push_back({"table", ifo, line});
    commands.push_back({"disassemble", ifo, "-o", "-"});
    commands.push_back({"disc", dir.file("VIDEO_TS")});
    commands.push_back({"disc", dir.file("VIDEO_TS"), "--json"});
    for (const auto& args : commands) {
      Run r = run_quillon(args);
      std::string shown = args[0] + (args.size() > 2 && args[0] == "table"
                                         ? " " + args[2].substr(0, args[2].find(' '))
                                     : args.size() > 2 ? " " + args[2]
                                                       : "");
      const bool bad = r.seconds > kSecondsBudget || r.megabytes > kMegabytesBudget || r.status < 0;
      std::printf("%-8s %-44s %8.3f %6ld %5d%s\n", in.name, shown.c_str(), r.seconds, r.megabytes,
                  r.status, bad ? "  OVER" : "");
      worst_seconds = std::max(worst_seconds, r.seconds);
      worst_megabytes = std::max(worst_megabytes, r.megabytes);
      over = over || bad;
    }
  }
  std::printf("worst: %.3f s, %ld MB (budget %.0f s, %ld MB a command)\n", worst_seconds,
              worst_megabytes, kSecondsBudget, kMegabytesBudget);
  return over ? 1 : 0;
}
