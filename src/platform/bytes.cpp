#include "platform/bytes.h"

namespace quillon {

std::uint8_t ByteReader::u8_at(std::size_t off) const {
  if (!has(off, 1)) return 0;
  return data_[off];
}

std::uint16_t ByteReader::u16_at(std::size_t off) const {
  if (!has(off, 2)) return 0;
  return static_cast<std::uint16_t>(data_[off] << 8 | data_[off + 1]);
}

std::uint32_t ByteReader::u24_at(std::size_t off) const {
  if (!has(off, 3)) return 0;
  return std::uint32_t{data_[off]} << 16 | std::uint32_t{data_[off + 1]} << 8 | data_[off + 2];
}

std::uint32_t ByteReader::u32_at(std::size_t off) const {
  if (!has(off, 4)) return 0;
  return std::uint32_t{data_[off]} << 24 | std::uint32_t{data_[off + 1]} << 16 |
         std::uint32_t{data_[off + 2]} << 8 | data_[off + 3];
}

std::uint32_t ByteReader::number_at(std::size_t off, std::size_t width) const {
  if (!has(off, width)) return 0;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < width && i < 4; ++i) v = v << 8 | data_[off + i];
  return v;
}

Bytes ByteReader::bytes_at(std::size_t off, std::size_t n) const {
  if (!has(off, n)) return {};
  return data_.subspan(off, n);
}

void ByteWriter::u16(std::uint16_t v) {
  out_.push_back(static_cast<std::uint8_t>(v >> 8));
  out_.push_back(static_cast<std::uint8_t>(v));
}

void ByteWriter::u32(std::uint32_t v) {
  u16(static_cast<std::uint16_t>(v >> 16));
  u16(static_cast<std::uint16_t>(v));
}

void ByteWriter::pad_to(std::size_t multiple) {
  if (multiple == 0) return;
  std::size_t rem = out_.size() % multiple;
  if (rem) zeros(multiple - rem);
}

void SpanWriter::put_number(std::size_t off, std::size_t width, std::uint32_t v) {
  if (off > data_.size() || width > data_.size() - off) return;
  for (std::size_t i = width; i-- > 0;) {
    data_[off + i] = static_cast<std::uint8_t>(v);
    v >>= 8;
  }
}

void ByteWriter::put_u8(std::size_t off, std::uint8_t v) {
  ensure(off + 1);
  out_[off] = v;
}

void ByteWriter::put_u16(std::size_t off, std::uint16_t v) {
  ensure(off + 2);
  SpanWriter(out_).put_u16(off, v);
}

void ByteWriter::put_u32(std::size_t off, std::uint32_t v) {
  ensure(off + 4);
  SpanWriter(out_).put_u32(off, v);
}

}  // namespace quillon
