#pragma once
// Hand-made damage to a UDF image made by genisoimage: the file entry of a file
// found by its size, its allocation descriptors rewritten, the descriptor tag's
// checksum and CRC made right again so the reader takes it as written.
#include <cstdint>
#include <string>
#include <vector>

namespace quillon::test {

struct UdfExtent {
  std::uint32_t length = 0;    // bytes
  std::uint32_t position = 0;  // logical block in the partition
};

// The image's bytes in memory.
class UdfImage {
 public:
  explicit UdfImage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  static UdfImage read(const std::string& path);
  void write(const std::string& path) const;
  std::vector<std::uint8_t>& bytes() { return bytes_; }

  // The sector of the file entry of the one file of that size; -1 when none or several.
  long long file_entry(std::uint64_t size) const;
  std::vector<UdfExtent> extents(long long entry) const;
  // Puts these allocation descriptors in place of the entry's own.
  void set_extents(long long entry, const std::vector<UdfExtent>& extents);

 private:
  void seal(long long entry);
  std::vector<std::uint8_t> bytes_;
};

}  // namespace quillon::test
