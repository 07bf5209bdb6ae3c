// Arbitrary bytes as a whole disc, in memory: the input is cut at each "\n--\n"
// into VIDEO_TS.IFO, VTS_01_0.IFO, VIDEO_TS.VOB and VTS_01_1.VOB, the overview
// read, listed and written as JSON. No file is touched.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "disc/disc_files.h"
#include "disc/disc_reader.h"
#include "disc/disc_view.h"
#include "platform/listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  constexpr std::string_view kCut = "\n--\n";
  std::string_view all(reinterpret_cast<const char*>(data), size);
  std::vector<std::span<const std::uint8_t>> parts;
  auto bytes = [](std::string_view s) {
    return std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  while (parts.size() < 3) {
    std::size_t at = all.find(kCut);
    if (at == std::string_view::npos) break;
    parts.push_back(bytes(all.substr(0, at)));
    all.remove_prefix(at + kCut.size());
  }
  parts.push_back(bytes(all));
  // The identifiers are given, so the tables behind them get the arbitrary bytes: the
  // IFOs are copied to be patched, the VOBs read where they are.
  const char* ids[] = {"DVDVIDEO-VMG", "DVDVIDEO-VTS"};
  std::vector<std::uint8_t> ifos[2];
  for (std::size_t p = 0; p < 2 && p < parts.size(); ++p) {
    ifos[p].assign(parts[p].begin(), parts[p].end());
    for (std::size_t i = 0; i < 12 && i < ifos[p].size(); ++i)
      ifos[p][i] = static_cast<std::uint8_t>(ids[p][i]);
    parts[p] = ifos[p];
  }
  const char* names[] = {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VIDEO_TS.VOB", "VTS_01_1.VOB"};
  DiscInMemory disc;
  for (std::size_t p = 0; p < parts.size(); ++p) disc.add(names[p], parts[p]);
  DiscModel model = read_disc(disc);
  // The overview's lines and JSON print each title, chapter, cell and menu the
  // same way: past a few of each they reach no new code, and a hostile disc's
  // 99 titles of 999 chapters would spend the run in printing them.
  constexpr std::size_t kShown = 8;
  auto cap = [](auto& list) {
    if (list.size() > kShown) list.resize(kShown);
  };
  cap(model.titles);
  for (DiscTitle& t : model.titles) {
    cap(t.chapters);
    cap(t.cells);
  }
  for (DiscMenus& m : model.menus) cap(m.menus);
  cap(model.problems);
  Listing lines;
  list_disc(model, lines);
  std::string json = disc_json(model);
  // Every overview, however damaged its input, is a JSON document.
  if (json.empty() || json.front() != '{') __builtin_trap();
  return 0;
}
