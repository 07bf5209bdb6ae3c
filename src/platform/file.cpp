#include "platform/file.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quillon {

long long MemorySource::read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const {
  if (offset >= data_.size()) return 0;
  std::size_t n =
      std::min<std::size_t>(buf.size(), data_.size() - static_cast<std::size_t>(offset));
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(offset), n, buf.begin());
  return static_cast<long long>(n);
}

File::File(File&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

File File::open_read(const std::string& path) {
  File f;
  f.fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd_ >= 0) {
    struct stat st {};
    // A directory opens read-only on Linux but is no file to read.
    if (::fstat(f.fd_, &st) != 0 || S_ISDIR(st.st_mode)) f.close();
  }
  return f;
}

File File::create(const std::string& path) {
  File f;
  f.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return f;
}

File File::open_read_write(const std::string& path) {
  File f;
  f.fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  return f;
}

File File::adopt(int fd) {
  File f;
  f.fd_ = fd;
  return f;
}

void File::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

long long File::read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const {
  if (fd_ < 0) return -1;
  std::size_t done = 0;
  while (done < buf.size()) {
    ssize_t n =
        ::pread(fd_, buf.data() + done, buf.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done ? static_cast<long long>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

long long File::read(std::span<std::uint8_t> buf) {
  if (fd_ < 0) return -1;
  std::size_t done = 0;
  while (done < buf.size()) {
    ssize_t n = ::read(fd_, buf.data() + done, buf.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return done ? static_cast<long long>(done) : -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

bool File::write(std::span<const std::uint8_t> buf) {
  if (fd_ < 0) return false;
  std::size_t done = 0;
  while (done < buf.size()) {
    ssize_t n = ::write(fd_, buf.data() + done, buf.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool File::write(const std::string& text) {
  return write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()));
}

bool File::seek(std::uint64_t offset) {
  return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::uint64_t File::length() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
  // A block device (a drive, a loop device) has no size of its own in stat.
  if (S_ISBLK(st.st_mode)) {
    std::uint64_t bytes = 0;
    return ::ioctl(fd_, BLKGETSIZE64, &bytes) == 0 ? bytes : 0;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool remove_file(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool read_whole_file(const std::string& path, std::string& out) {
  File f = File::open_read(path);
  if (!f.is_open()) return false;
  out.clear();
  std::uint8_t buf[65536];
  for (;;) {
    long long n = f.read(buf);
    if (n < 0) return false;
    if (n == 0) break;
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
  }
  return true;
}

std::string path_directory(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string path_file_name(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace quillon
