#include "app/recent_files.h"

#include <algorithm>

#include "session/settings.h"

namespace quillon {

namespace {

std::string recent_key(std::size_t i) {
  return "qlln_recent" + std::to_string(i + 1);
}

}  // namespace

std::vector<std::string> recent_files(Session& s) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < kRecentFiles; ++i) {
    std::string path = setting_value(s, recent_key(i));
    if (!path.empty() && std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
  }
  return out;
}

void remember_recent_file(Session& s, const std::string& path) {
  std::vector<std::string> list = recent_files(s);
  list.erase(std::remove(list.begin(), list.end(), path), list.end());
  list.insert(list.begin(), path);
  std::vector<std::pair<std::string, std::string>> values;
  for (std::size_t i = 0; i < kRecentFiles; ++i)
    values.emplace_back(recent_key(i), i < list.size() ? list[i] : std::string());
  store_settings(s, values);
}

}  // namespace quillon
