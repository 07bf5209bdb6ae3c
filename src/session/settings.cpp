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

void store(Session& s, const std::string& key, const std::string& value) {
  const std::string& path = s.app.config.settings_path;
  if (path.empty()) return;
  ProfileFile ini;
  ini.load(path);
  ini.set(kSettingsSection, key, value);
  make_parent_dirs(path);
  ini.save(path);  // not checked: a settings file that cannot be written only loses the directory
}

}  // namespace

void read_setting(Session& s, const std::string& key, std::string& value) {
  ProfileFile ini;
  if (!s.app.config.settings_path.empty()) ini.load(s.app.config.settings_path);
  std::string got = ini.get(kSettingsSection, key, "0");
  if (got.empty() || got[0] == '0') {
    store(s, key, value);
    return;
  }
  value = got;
}

void write_setting(Session& s, const std::string& path, const std::string& key) {
  store(s, key, path_directory(path));
}

}  // namespace quillon
