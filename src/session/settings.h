#pragma once
// The settings file keeps the directory of the last file opened, and what the
// window remembers of itself (recent files, size and place).
#include <string>
#include <utility>
#include <vector>

#include "session/session.h"

namespace quillon {

inline constexpr const char* kSettingsSection = "quillon";
inline constexpr const char* kPathKey = "qlln_path";

// value holds the default on entry and the setting on return. A missing
// setting (or one beginning with "0") is written with the default.
void read_setting(Session& s, const std::string& key, std::string& value);
// Stores the directory part of path under key.
void write_setting(Session& s, const std::string& path, const std::string& key);
// The value under key as it is, empty when there is none; nothing is written.
std::string setting_value(Session& s, const std::string& key);
// Stores each value under its key as it is, in one write of the file.
void store_settings(Session& s, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace quillon
