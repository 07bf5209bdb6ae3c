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

// A settings file holds a few paths. Anything else at its place (a FIFO, which
// would wait for a writer; a link to a device, which never ends; a file of
// megabytes) is not read, and not replaced either.
constexpr off_t kMaxSettingsBytes = 1 << 20;

enum class SettingsFile { absent, usable, unusable };
SettingsFile settings_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return SettingsFile::absent;
  if (!S_ISREG(st.st_mode) || st.st_size > kMaxSettingsBytes) return SettingsFile::unusable;
  return SettingsFile::usable;
}

// The settings as far as they can be read: none when the file is absent or unusable.
ProfileFile load_settings(const std::string& path) {
  ProfileFile ini;
  if (!path.empty() && settings_file(path) == SettingsFile::usable) ini.load(path);
  return ini;
}

void store(Session& s, const std::vector<std::pair<std::string, std::string>>& values) {
  const std::string& path = s.app.config.settings_path;
  if (path.empty() || settings_file(path) == SettingsFile::unusable) return;
  ProfileFile ini = load_settings(path);
  for (const auto& [key, value] : values) ini.set(kSettingsSection, key, value);
  make_parent_dirs(path);
  ini.save(path);  // not checked: a settings file that cannot be written only loses the directory
}

}  // namespace

void read_setting(Session& s, const std::string& key, std::string& value) {
  ProfileFile ini = load_settings(s.app.config.settings_path);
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
  ProfileFile ini = load_settings(s.app.config.settings_path);
  return ini.get(kSettingsSection, key, "");
}

void store_settings(Session& s, const std::vector<std::pair<std::string, std::string>>& values) {
  store(s, values);
}

}  // namespace quillon
