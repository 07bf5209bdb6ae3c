#include "platform/numbers.h"

namespace quillon {

std::int64_t parse_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    v = v * 10 + static_cast<std::uint64_t>(text[i++] - '0');
  if (negative) v = ~v + 1;
  return static_cast<std::int64_t>(v);
}

}  // namespace quillon
