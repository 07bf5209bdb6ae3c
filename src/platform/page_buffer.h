#pragma once
// A block-read buffer that starts on a page boundary. The kernel copies file
// pages into a buffer several times slower when the buffer starts a few bytes
// past a page boundary (4K aliasing between source and destination), so every
// large read of the project goes into one of these.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>

namespace quillon {

class PageBuffer {
 public:
  static constexpr std::size_t kAlign = 4096;

  PageBuffer() = default;
  explicit PageBuffer(std::size_t size) { resize(size); }
  ~PageBuffer() { std::free(data_); }
  PageBuffer(const PageBuffer&) = delete;
  PageBuffer& operator=(const PageBuffer&) = delete;

  // Contents are not kept.
  void resize(std::size_t size) {
    if (size == size_) return;
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    if (size == 0) return;
    std::size_t rounded = (size + kAlign - 1) / kAlign * kAlign;
    data_ = static_cast<std::uint8_t*>(std::aligned_alloc(kAlign, rounded));
    if (!data_) throw std::bad_alloc();
    size_ = size;
  }
  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<std::uint8_t> span() { return {data_, size_}; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace quillon
