#pragma once
// A short text built in place: the keys and values of a list file, thousands
// to a table, each put together without a heap allocation and without a
// printf format to parse. What it writes is what the printf conversion named
// beside each member writes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

class ShortText {
 public:
  ShortText() = default;
  explicit ShortText(std::string_view s) { add(s); }
  ShortText(const ShortText&) = delete;
  ShortText& operator=(const ShortText&) = delete;

  ShortText& add(std::string_view s);
  ShortText& add(char c) { return add(std::string_view(&c, 1)); }
  // "%0*lld": at least digits characters, the sign included, zeros after the sign.
  ShortText& decimal(std::int64_t v, int digits = 0);
  // "%0*llx": lower-case hex digits, at least digits of them.
  ShortText& hex(std::uint64_t v, int digits = 0);
  // Back to the first n characters (n <= size()), to build another text on the same start.
  void cut(std::size_t n);

  std::size_t size() const { return size_; }
  std::string_view view() const { return {data(), size_}; }
  operator std::string_view() const { return view(); }
  std::string str() const { return std::string(view()); }

 private:
  static constexpr std::size_t kInPlace = 112;
  // text (length characters, maybe a sign first) with zeros after the sign up to digits.
  void add_padded(const char* text, std::size_t length, int digits);
  const char* data() const { return spilled_ ? long_.data() : in_place_; }
  char in_place_[kInPlace];
  std::size_t size_ = 0;
  bool spilled_ = false;
  std::string long_;  // the whole text once it outgrew in_place_
};

}  // namespace quillon
