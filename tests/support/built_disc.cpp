#include "support/built_disc.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/temp_dir.h"

namespace quillon::test {

namespace {

std::string folder_name(const std::string& option) {
  std::string name;
  for (char c : option) name += (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
  return name;
}

// Holds an exclusive lock on a file while it lives, so parallel tests build a disc once.
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }

 private:
  int fd_;
};

}  // namespace

BuiltDisc built_disc(const std::string& option) {
  if (option.empty()) return {std::string(QUILLON_TEST_DATA) + "/sample", ""};
  std::string script = std::string(QUILLON_SOURCE_DIR) + "/tools/make-sample-disc";
  std::string root = std::string(QUILLON_BUILD_DIR) + "/test-discs";
  std::filesystem::create_directories(root);
  std::string dir = root + "/" + folder_name(option);
  // The stamp names the generator's contents, so a changed generator builds anew.
  std::string stamp = std::to_string(std::hash<std::string>{}(read_text(script) + option));
  FileLock lock(dir + ".lock");
  if (read_text(dir + "/.stamp") == stamp) return {dir, ""};
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  auto r = run_command("'" + script + "' " + option + " '" + dir + "'");
  if (r.status != 0) return {dir, "make-sample-disc " + option + " failed: " + r.err};
  write_text(dir + "/.stamp", stamp);
  return {dir, ""};
}

}  // namespace quillon::test
