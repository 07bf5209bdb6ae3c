#include "platform/bytes.h"

namespace quillon {

std::uint8_t ByteReader::u8() {
  std::uint8_t v = u8_at(pos_);
  ++pos_;
  return v;
}

std::uint16_t ByteReader::u16() {
  std::uint16_t v = u16_at(pos_);
  pos_ += 2;
  return v;
}

std::uint32_t ByteReader::u32() {
  std::uint32_t v = u32_at(pos_);
  pos_ += 4;
  return v;
}

Bytes ByteReader::bytes(std::size_t n) {
  Bytes b = bytes_at(pos_, n);
  pos_ += n;
  return b;
}

void ByteReader::skip(std::size_t n) {
  if (!has(pos_, n)) short_ = true;
  pos_ += n;
}

ByteReader ByteReader::sub(std::size_t n) {
  std::size_t start = pos_ <= data_.size() ? pos_ : data_.size();
  std::size_t avail = data_.size() - start;
  ByteReader r(data_.subspan(start, n <= avail ? n : avail));
  if (n > avail) {
    short_ = true;
    r.short_ = true;
  }
  pos_ += n;
  return r;
}

std::uint8_t ByteReader::u8_at(std::size_t off) const {
  if (!has(off, 1)) {
    short_ = true;
    return 0;
  }
  return data_[off];
}

std::uint16_t ByteReader::u16_at(std::size_t off) const {
  if (!has(off, 2)) {
    short_ = true;
    return 0;
  }
  return static_cast<std::uint16_t>(data_[off] << 8 | data_[off + 1]);
}

std::uint32_t ByteReader::u24_at(std::size_t off) const {
  if (!has(off, 3)) {
    short_ = true;
    return 0;
  }
  return std::uint32_t{data_[off]} << 16 | std::uint32_t{data_[off + 1]} << 8 | data_[off + 2];
}

std::uint32_t ByteReader::u32_at(std::size_t off) const {
  if (!has(off, 4)) {
    short_ = true;
    return 0;
  }
  return std::uint32_t{data_[off]} << 24 | std::uint32_t{data_[off + 1]} << 16 |
         std::uint32_t{data_[off + 2]} << 8 | data_[off + 3];
}

Bytes ByteReader::bytes_at(std::size_t off, std::size_t n) const {
  if (!has(off, n)) {
    short_ = true;
    return {};
  }
  return data_.subspan(off, n);
}

void ByteReader::seek(std::size_t pos) {
  pos_ = pos;
}

std::uint32_t BitReader::bits(unsigned n) {
  std::uint32_t v = 0;
  for (unsigned i = 0; i < n; ++i) {
    std::size_t byte = bit_ / 8;
    unsigned bit = 7 - static_cast<unsigned>(bit_ % 8);
    std::uint32_t b = 0;
    if (byte < data_.size()) {
      b = static_cast<std::uint32_t>(data_[byte] >> bit) & 1u;
    } else {
      short_ = true;
    }
    v = v << 1 | b;
    ++bit_;
  }
  return v;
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

void ByteWriter::put_u8(std::size_t off, std::uint8_t v) {
  ensure(off + 1);
  out_[off] = v;
}

void ByteWriter::put_u16(std::size_t off, std::uint16_t v) {
  ensure(off + 2);
  out_[off] = static_cast<std::uint8_t>(v >> 8);
  out_[off + 1] = static_cast<std::uint8_t>(v);
}

void ByteWriter::put_u32(std::size_t off, std::uint32_t v) {
  put_u16(off, static_cast<std::uint16_t>(v >> 16));
  put_u16(off + 2, static_cast<std::uint16_t>(v));
}

std::uint16_t get_be16(Bytes b, std::size_t off) {
  return ByteReader(b).u16_at(off);
}
std::uint32_t get_be32(Bytes b, std::size_t off) {
  return ByteReader(b).u32_at(off);
}

void put_be16(std::span<std::uint8_t> b, std::size_t off, std::uint16_t v) {
  if (off > b.size() || b.size() - off < 2) return;
  b[off] = static_cast<std::uint8_t>(v >> 8);
  b[off + 1] = static_cast<std::uint8_t>(v);
}

void put_be32(std::span<std::uint8_t> b, std::size_t off, std::uint32_t v) {
  if (off > b.size() || b.size() - off < 4) return;
  put_be16(b, off, static_cast<std::uint16_t>(v >> 16));
  put_be16(b, off + 2, static_cast<std::uint16_t>(v));
}

}  // namespace quillon
