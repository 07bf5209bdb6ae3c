// A title taken off arbitrary bytes as a disc without its video manager, in
// memory: the input's first byte chooses the title (1 + bits 0-1), the first
// and last chapter (bits 2-3 and 4-5, 0 for the first or the last) and the
// angle (1 + bits 6-7); the rest is cut at each "\n--\n" into VTS_01_0.IFO,
// VTS_01_1.VOB and VTS_01_2.VOB. The title's plan and cell walk, the scan
// across the VOB files and every output (video, whole audio frames, VobSub,
// chapters, summary) run; the outputs are kept in memory. Every output must be
// one of the title's names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/title_extract.h"
#include "disc/disc_files.h"
#include "disc/disc_reader.h"
#include "platform/file.h"
#include "support/scripted_shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  if (size < 1) return 0;
  constexpr std::string_view kCut = "\n--\n";
  std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::span<const std::uint8_t>> parts;
  while (parts.size() < 2) {
    std::size_t at = all.find(kCut);
    if (at == std::string_view::npos) break;
    parts.emplace_back(reinterpret_cast<const std::uint8_t*>(all.data()), at);
    all.remove_prefix(at + kCut.size());
  }
  parts.emplace_back(reinterpret_cast<const std::uint8_t*>(all.data()), all.size());
  // The identifier is given, so the tables behind it get the arbitrary bytes.
  // Only the IFO is copied for it; the VOB files are read where they lie.
  std::vector<std::uint8_t> ifo(parts[0].begin(), parts[0].end());
  const char id[] = "DVDVIDEO-VTS";
  for (std::size_t i = 0; i < 12 && i < ifo.size(); ++i) ifo[i] = static_cast<std::uint8_t>(id[i]);
  parts[0] = ifo;
  const char* names[] = {"VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_01_2.VOB"};
  DiscInMemory disc;
  for (std::size_t p = 0; p < parts.size(); ++p) disc.add(names[p], parts[p]);

  // Reading the IFO costs about as much as the rest of a run, and most
  // mutations change the VOB bytes: the model is kept for the next input with
  // the same IFO bytes and the same files (it is made of the IFO and of which
  // VOB files are there, never of what they hold).
  static std::vector<std::uint8_t> last_ifo;
  static std::size_t last_parts = 0;
  static std::optional<DiscModel> model;
  if (!model || ifo != last_ifo || parts.size() != last_parts) {
    model = read_disc_ifos(disc);
    last_ifo = ifo;
    last_parts = parts.size();
  }

  ScriptedShell shell;
  Session s(shell, SessionConfig{"/nonexistent/settings.ini", "/nonexistent"});
  // With an input in memory the outputs go to memory too; the title is read
  // from the disc, not from this.
  MemorySource none{Bytes()};
  s.demux.memory_input = &none;
  TitleRequest req;
  req.choice.title = 1 + (data[0] & 3);
  req.choice.first_chapter = (data[0] >> 2) & 3;
  req.choice.last_chapter = (data[0] >> 4) & 3;
  req.choice.angle = 1 + (data[0] >> 6);
  req.folder = "/mem";
  const bool ok = extract_title(s, disc, *model, req);
  for (const auto& [path, bytes] : s.demux.memory_files) {
    if (path.rfind("/mem/title0", 0) != 0) {
      std::fprintf(stderr, "output under a name that is not the title's: %s\n", path.c_str());
      std::abort();
    }
  }
  // A run that says it wrote everything wrote its summary.
  if (ok && !s.demux.memory_files.count("/mem/" + title_output_stem(req.choice.title) + ".txt")) {
    std::fprintf(stderr, "a finished run without its summary\n");
    std::abort();
  }
  return 0;
}
