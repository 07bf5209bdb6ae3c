#include "app/written.h"

#include <sys/stat.h>

#include "platform/file.h"
#include "platform/format.h"

namespace quillon {

std::string size_text(std::uint64_t bytes) {
  if (bytes < 10 * 1024) return format("%llu bytes", static_cast<unsigned long long>(bytes));
  if (bytes < 10 * 1024 * 1024)
    return format("%llu KiB", static_cast<unsigned long long>((bytes + 512) / 1024));
  return format("%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
}

std::uint64_t written_size(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

void say_written(Session& s, const std::string& verb, const std::string& path,
                 const std::string& after) {
  const std::string dir = path_directory(path);
  s.shell.written(format("%s %s (%s) in %s%s", verb.c_str(), path_file_name(path).c_str(),
                         size_text(written_size(path)).c_str(), dir.empty() ? "." : dir.c_str(),
                         after.c_str()));
}

}  // namespace quillon
