#pragma once
// A bounded big-endian reader and its mirror writers. A read past the end
// yields 0; no caller ever touches memory outside its span. ByteWriter builds
// the tables of an assembled IFO, SpanWriter fills fields of a fixed buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quillon {

using Bytes = std::span<const std::uint8_t>;

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(Bytes data) : data_(data) {}

  // Reads at an offset within the span.
  std::uint8_t u8_at(std::size_t off) const;
  std::uint16_t u16_at(std::size_t off) const;
  std::uint32_t u24_at(std::size_t off) const;
  std::uint32_t u32_at(std::size_t off) const;
  // A field of width 1 to 4 bytes (a wider one reads its first 4).
  std::uint32_t number_at(std::size_t off, std::size_t width) const;
  Bytes bytes_at(std::size_t off, std::size_t n) const;
  bool has(std::size_t off, std::size_t n) const {
    return off <= data_.size() && n <= data_.size() - off;
  }

  std::size_t size() const { return data_.size(); }
  Bytes data() const { return data_; }

 private:
  Bytes data_;
};

// Mirror of ByteReader over a fixed buffer (the management tables, a record
// being assembled): a field that does not fit is dropped.
class SpanWriter {
 public:
  explicit SpanWriter(std::span<std::uint8_t> data) : data_(data) {}

  void put_u8(std::size_t off, std::uint8_t v) { put_number(off, 1, v); }
  void put_u16(std::size_t off, std::uint16_t v) { put_number(off, 2, v); }
  void put_u32(std::size_t off, std::uint32_t v) { put_number(off, 4, v); }
  // A field of the width (1 to 4 bytes; a wider one gets v in its last 4, zeros before).
  void put_number(std::size_t off, std::size_t width, std::uint32_t v);

 private:
  std::span<std::uint8_t> data_;
};

// Mirror of ByteReader for assembly: appends big-endian fields, or patches them.
// The table writers append to one (ifo/table_writer.h).
class ByteWriter {
 public:
  void u8(std::uint8_t v) { out_.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void bytes(Bytes b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
  void pad_to(std::size_t multiple);  // zero-fill up to the next multiple

  void put_u8(std::size_t off, std::uint8_t v);
  void put_u16(std::size_t off, std::uint16_t v);
  void put_u32(std::size_t off, std::uint32_t v);

  std::size_t size() const { return out_.size(); }
  const std::vector<std::uint8_t>& data() const { return out_; }
  std::vector<std::uint8_t>& data() { return out_; }

 private:
  void ensure(std::size_t end) {
    if (out_.size() < end) out_.resize(end, 0);
  }
  std::vector<std::uint8_t> out_;
};

}  // namespace quillon
