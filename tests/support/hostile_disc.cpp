#include "support/hostile_disc.h"

#include "support/temp_dir.h"

namespace quillon::test {

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> hostile_disc_files(
    const std::string& path) {
  std::string all = read_text(path);
  std::vector<std::vector<std::uint8_t>> parts;
  for (std::size_t at; parts.size() < 3 && (at = all.find("\n--\n")) != std::string::npos;) {
    parts.emplace_back(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(at));
    all.erase(0, at + 4);
  }
  parts.emplace_back(all.begin(), all.end());
  const char* names[] = {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VIDEO_TS.VOB", "VTS_01_1.VOB"};
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> out;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (p < 2)
      for (std::size_t i = 0; i < 12 && i < parts[p].size(); ++i)
        parts[p][i] = static_cast<std::uint8_t>((p ? "DVDVIDEO-VTS" : "DVDVIDEO-VMG")[i]);
    out.emplace_back(names[p], std::move(parts[p]));
  }
  return out;
}

}  // namespace quillon::test
