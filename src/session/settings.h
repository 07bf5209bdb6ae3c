#pragma once
// The settings file keeps one thing: the directory of the last file opened.
#include <string>

#include "session/session.h"

namespace quillon {

inline constexpr const char* kSettingsSection = "quillon";
inline constexpr const char* kPathKey = "qlln_path";

// value holds the default on entry and the setting on return. A missing
// setting (or one beginning with "0") is written with the default.
void read_setting(Session& s, const std::string& key, std::string& value);
// Stores the directory part of path under key.
void write_setting(Session& s, const std::string& path, const std::string& key);

}  // namespace quillon
