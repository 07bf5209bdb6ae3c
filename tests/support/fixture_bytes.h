#pragma once
// Big-endian bytes for hand-made fixtures: appended to a growing table, or read
// back from one. Writing at an offset is the platform's put_be16/put_be32.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bytes.h"

namespace quillon::test {

inline void push_be16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
inline void push_be32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  push_be16(b, static_cast<std::uint16_t>(v >> 16));
  push_be16(b, static_cast<std::uint16_t>(v));
}
inline std::uint32_t be32_at(const std::vector<std::uint8_t>& b, std::size_t off) {
  return get_be32(b, off);
}

}  // namespace quillon::test
