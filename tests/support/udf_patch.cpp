#include "support/udf_patch.h"

#include "support/temp_dir.h"

namespace quillon::test {

namespace {

constexpr std::size_t kSector = 2048;
constexpr std::uint16_t kFileEntry = 261;
// Offsets in a file entry (ECMA-167 4/14.9).
constexpr std::size_t kIcbFlags = 16 + 18, kInfoLength = 56, kEaLength = 168, kAdLength = 172,
                      kAds = 176;

std::uint32_t le(const std::vector<std::uint8_t>& b, std::size_t at, int width) {
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
  return v;
}

void put_le(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int width) {
  for (int i = 0; i < width; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint16_t crc_itu(const std::uint8_t* p, std::size_t n) {
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc = static_cast<std::uint16_t>(crc ^ (p[i] << 8));
    for (int k = 0; k < 8; ++k)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

}  // namespace

UdfImage UdfImage::read(const std::string& path) {
  std::string text = read_text(path);
  return UdfImage(std::vector<std::uint8_t>(text.begin(), text.end()));
}

void UdfImage::write(const std::string& path) const {
  write_bytes(path, bytes_);
}

long long UdfImage::file_entry(std::uint64_t size) const {
  long long found = -1;
  for (std::size_t s = 0; (s + 1) * kSector <= bytes_.size(); ++s) {
    std::size_t at = s * kSector;
    if (le(bytes_, at, 2) != kFileEntry) continue;
    std::uint64_t length = le(bytes_, at + kInfoLength, 4) |
                           (std::uint64_t{le(bytes_, at + kInfoLength + 4, 4)} << 32);
    if (length != size) continue;
    if (found >= 0) return -1;
    found = static_cast<long long>(s);
  }
  return found;
}

std::vector<UdfExtent> UdfImage::extents(long long entry) const {
  std::size_t at = static_cast<std::size_t>(entry) * kSector;
  std::size_t width = (le(bytes_, at + kIcbFlags, 2) & 7) == 0 ? 8 : 16;
  std::size_t first = at + kAds + le(bytes_, at + kEaLength, 4);
  std::vector<UdfExtent> out;
  for (std::size_t p = first; p + width <= first + le(bytes_, at + kAdLength, 4); p += width)
    out.push_back({le(bytes_, p, 4) & 0x3FFFFFFF, le(bytes_, p + 4, 4)});
  return out;
}

void UdfImage::set_extents(long long entry, const std::vector<UdfExtent>& extents) {
  std::size_t at = static_cast<std::size_t>(entry) * kSector;
  std::size_t width = (le(bytes_, at + kIcbFlags, 2) & 7) == 0 ? 8 : 16;
  std::size_t first = at + kAds + le(bytes_, at + kEaLength, 4);
  // A long descriptor keeps the partition reference of the first one.
  std::uint32_t partition = width == 16 ? le(bytes_, first + 8, 2) : 0;
  std::size_t p = first;
  for (const UdfExtent& e : extents) {
    for (std::size_t i = 0; i < width; ++i) bytes_[p + i] = 0;
    put_le(bytes_, p, e.length, 4);
    put_le(bytes_, p + 4, e.position, 4);
    if (width == 16) put_le(bytes_, p + 8, partition, 2);
    p += width;
  }
  put_le(bytes_, at + kAdLength, static_cast<std::uint32_t>(p - first), 4);
  seal(entry);
}

void UdfImage::seal(long long entry) {
  std::size_t at = static_cast<std::size_t>(entry) * kSector;
  std::size_t end = at + kAds + le(bytes_, at + kEaLength, 4) + le(bytes_, at + kAdLength, 4);
  std::uint16_t length = static_cast<std::uint16_t>(end - at - 16);
  put_le(bytes_, at + 10, length, 2);
  put_le(bytes_, at + 8, crc_itu(&bytes_[at + 16], length), 2);
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < 16; ++i)
    if (i != 4) sum = static_cast<std::uint8_t>(sum + bytes_[at + i]);
  bytes_[at + 4] = sum;
}

}  // namespace quillon::test
