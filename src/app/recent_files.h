#pragma once
// File > Recent files: the last files opened in the window, newest first,
// kept in the settings file as qlln_recent1 ... qlln_recent8.
#include <cstddef>
#include <string>
#include <vector>

#include "session/session.h"

namespace quillon {

inline constexpr std::size_t kRecentFiles = 8;

std::vector<std::string> recent_files(Session& s);
// Puts path first; an earlier entry of the same path goes, the ninth falls off.
void remember_recent_file(Session& s, const std::string& path);

}  // namespace quillon
