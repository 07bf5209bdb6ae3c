#pragma once
// Files: an RAII descriptor with positioned reads, and an output that replaces
// its target only when complete.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quillon {

class File {
 public:
  File() = default;
  ~File() { close(); }
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static File open_read(const std::string& path);
  // Creates or truncates, read and write for the owner (and as umask allows).
  static File create(const std::string& path);
  static File open_read_write(const std::string& path);

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close();

  // Positioned read: as many bytes as the file has there (short at the end), -1 on error.
  long long read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const;
  // Sequential reads and writes at the file position.
  long long read(std::span<std::uint8_t> buf);
  bool write(std::span<const std::uint8_t> buf);
  bool write(const std::string& text);
  bool seek(std::uint64_t offset);
  std::uint64_t tell() const;
  std::uint64_t length() const;

 private:
  int fd_ = -1;
};

bool file_exists(const std::string& path);
bool remove_file(const std::string& path);
bool is_directory(const std::string& path);

// Writes to a temporary file beside the target; commit() renames it over the
// target, and destruction without commit removes it, so a failure part way
// leaves an existing target as it was.
class AtomicOutput {
 public:
  explicit AtomicOutput(std::string target);
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  bool is_open() const { return file_.is_open(); }
  File& file() { return file_; }
  const std::string& target() const { return target_; }
  bool commit();
  void abandon();

 private:
  std::string target_;
  std::string temp_;
  File file_;
  bool done_ = false;
};

// Writes text to a path atomically; false when it could not be written.
bool write_file_atomic(const std::string& path, const std::string& contents);
bool read_whole_file(const std::string& path, std::string& out);

// The path up to its last separator (without it), and what follows it.
std::string path_directory(const std::string& path);
std::string path_file_name(const std::string& path);

}  // namespace quillon
