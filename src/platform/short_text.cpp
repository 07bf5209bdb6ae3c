#include "platform/short_text.h"

#include <charconv>
#include <cstring>

namespace quillon {

ShortText& ShortText::add(std::string_view s) {
  if (!spilled_ && s.size() > kInPlace - size_) {
    long_.assign(in_place_, size_);
    spilled_ = true;
  }
  if (spilled_)
    long_.append(s);
  else if (!s.empty())
    std::memcpy(in_place_ + size_, s.data(), s.size());
  size_ += s.size();
  return *this;
}

void ShortText::add_padded(const char* text, std::size_t length, int digits) {
  const std::size_t sign = length > 0 && text[0] == '-' ? 1 : 0;
  const std::size_t pad = digits > 0 && static_cast<std::size_t>(digits) > length
                              ? static_cast<std::size_t>(digits) - length
                              : 0;
  if (!spilled_ && length + pad <= kInPlace - size_) {
    // The common case, straight into place.
    char* at = in_place_ + size_;
    if (sign) *at++ = '-';
    std::memset(at, '0', pad);
    std::memcpy(at + pad, text + sign, length - sign);
    size_ += length + pad;
    return;
  }
  if (sign) add('-');
  for (std::size_t i = 0; i < pad; ++i) add('0');
  add(std::string_view(text + sign, length - sign));
}

ShortText& ShortText::decimal(std::int64_t v, int digits) {
  char text[24];
  const char* end = std::to_chars(text, text + sizeof text, v).ptr;
  add_padded(text, static_cast<std::size_t>(end - text), digits);
  return *this;
}

ShortText& ShortText::hex(std::uint64_t v, int digits) {
  char text[24];
  const char* end = std::to_chars(text, text + sizeof text, v, 16).ptr;
  add_padded(text, static_cast<std::size_t>(end - text), digits);
  return *this;
}

void ShortText::cut(std::size_t n) {
  if (n > size_) return;
  size_ = n;
  if (spilled_) long_.resize(n);
}

}  // namespace quillon
