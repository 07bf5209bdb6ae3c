#pragma once
// Files: an RAII descriptor with positioned reads. Outputs of the program go
// through OutputFile (platform/output_file.h), never File::create.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace quillon {

// Where positioned reads come from: an open file, or bytes in memory, so a
// parser of a file's content runs alike on both (the fuzz targets use memory).
class ByteSource {
 public:
  // As many bytes as there are at offset (short at the end), -1 on error.
  virtual long long read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const = 0;
  virtual std::uint64_t length() const = 0;

 protected:
  ByteSource() = default;
  ByteSource(const ByteSource&) = default;
  ByteSource& operator=(const ByteSource&) = default;
  ~ByteSource() = default;
};

// Bytes in memory read as a file; it does not own them.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> data) : data_(data) {}
  long long read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const override;
  std::uint64_t length() const override { return data_.size(); }

 private:
  std::span<const std::uint8_t> data_;
};

class File final : public ByteSource {
 public:
  File() = default;
  ~File() { close(); }
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  static File open_read(const std::string& path);
  // Creates or truncates, read and write for the owner (and as umask allows).
  // For scratch files of tests and tools; the program writes through OutputFile.
  static File create(const std::string& path);
  static File open_read_write(const std::string& path);
  // Takes ownership of an open descriptor.
  static File adopt(int fd);

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void close();

  // Positioned read: as many bytes as the file has there (short at the end), -1 on error.
  long long read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const override;
  // Sequential reads and writes at the file position.
  long long read(std::span<std::uint8_t> buf);
  bool write(std::span<const std::uint8_t> buf);
  bool write(const std::string& text);
  bool seek(std::uint64_t offset);
  std::uint64_t length() const override;

 private:
  int fd_ = -1;
};

bool file_exists(const std::string& path);
bool remove_file(const std::string& path);
bool is_directory(const std::string& path);

bool read_whole_file(const std::string& path, std::string& out);

// The path up to its last separator (without it), and what follows it.
std::string path_directory(const std::string& path);
std::string path_file_name(const std::string& path);

}  // namespace quillon
