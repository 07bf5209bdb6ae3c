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

namespace {

// digits zeros and then text, or the sign first when text has one.
void add_padded(ShortText& out, std::string_view text, int digits) {
  std::size_t at = 0;
  if (!text.empty() && text[0] == '-') {
    out.add('-');
    at = 1;
  }
  constexpr std::string_view kZeros = "00000000000000000000";
  for (std::size_t pad = digits > 0 && static_cast<std::size_t>(digits) > text.size()
                             ? static_cast<std::size_t>(digits) - text.size()
                             : 0;
       pad > 0;) {
    const std::size_t n = pad < kZeros.size() ? pad : kZeros.size();
    out.add(kZeros.substr(0, n));
    pad -= n;
  }
  out.add(text.substr(at));
}

}  // namespace

ShortText& ShortText::decimal(std::int64_t v, int digits) {
  char text[24];
  const char* end = std::to_chars(text, text + sizeof text, v).ptr;
  add_padded(*this, std::string_view(text, static_cast<std::size_t>(end - text)), digits);
  return *this;
}

ShortText& ShortText::hex(std::uint64_t v, int digits) {
  char text[24];
  const char* end = std::to_chars(text, text + sizeof text, v, 16).ptr;
  add_padded(*this, std::string_view(text, static_cast<std::size_t>(end - text)), digits);
  return *this;
}

void ShortText::cut(std::size_t n) {
  if (n > size_) return;
  size_ = n;
  if (spilled_) long_.resize(n);
}

}  // namespace quillon
