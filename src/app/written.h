#pragma once
// How the window's status line says what a command wrote.
#include <cstdint>
#include <string>

#include "session/session.h"

namespace quillon {

// "640 bytes", "14 KiB", "3.2 MiB".
std::string size_text(std::uint64_t bytes);
// The size of the regular file at path; 0 when there is none.
std::uint64_t written_size(const std::string& path);
// "VERB NAME (SIZE) in FOLDER" and then after on the status line, for the file at path.
void say_written(Session& s, const std::string& verb, const std::string& path,
                 const std::string& after = "");

}  // namespace quillon
