#pragma once
// Big-endian bytes for hand-made fixtures: appended to a growing table,
// patched at an offset, or read back from one, through the platform's bounded
// reader and writer.
#include <cstddef>
#include <cstdint>
#include <span>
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
  return ByteReader(b).u32_at(off);
}
inline std::uint16_t get_be16(Bytes b, std::size_t off) {
  return ByteReader(b).u16_at(off);
}
inline std::uint32_t get_be32(Bytes b, std::size_t off) {
  return ByteReader(b).u32_at(off);
}
inline void put_be16(std::span<std::uint8_t> b, std::size_t off, std::uint16_t v) {
  SpanWriter(b).put_u16(off, v);
}
inline void put_be32(std::span<std::uint8_t> b, std::size_t off, std::uint32_t v) {
  SpanWriter(b).put_u32(off, v);
}

}  // namespace quillon::test
