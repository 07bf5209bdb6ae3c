#include "session/settings.h"

#include <sys/stat.h>

#include "platform/file.h"
#include "platform/profile_file.h"

namespace quillon {

namespace {

void make_parent_dirs(const std::string& path) {
  std::string dir = path_directory(path);
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    if (i == dir.size() || dir[i] == '/') ::mkdir(dir.substr(0, i).c_str(), 0700);
  }
}

void store(Session& s, const std::vector<std::pair<std::string, std::string>>& values) {
  const std::string& path = s.app.config.settings_path;
  if (path.empty()) return;
  ProfileFile ini;
  ini.load(path);
  for (const auto& [key, value] : values) ini.set(kSettingsSection, key, value);
  make_parent_dirs(path);
  ini.save(path);  // not checked: a settings file that cannot be written only loses the directory
}

}  // namespace

void read_setting(Session& s, const std::string& key, std::string& value) {
  ProfileFile ini;
  if (!s.app.config.settings_path.empty()) ini.load(s.app.config.settings_path);
  std::string got = ini.get(kSettingsSection, key, "0");
  if (got.empty() || got[0] == '0') {
    store(s, {{key, value}});
    return;
  }
  value = got;
}

void write_setting(Session& s, const std::string& path, const std::string& key) {
  store(s, {{key, path_directory(path)}});
}

std::string setting_value(Session& s, const std::string& key) {
  if (s.app.config.settings_path.empty()) return {};
  ProfileFile ini;
  ini.load(s.app.config.settings_path);
  return ini.get(kSettingsSection, key, "");
}

void store_settings(Session& s, const std::vector<std::pair<std::string, std::string>>& values) {
  store(s, values);
}

}  // namespace quillon
