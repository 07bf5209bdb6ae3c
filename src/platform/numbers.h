#pragma once
#include <cstdint>
#include <string_view>

namespace quillon {

// Reads a decimal number as the C library's atol does: leading blanks, an
// optional sign, then digits up to the first other character; 0 without
// digits. Overflow wraps instead of being undefined; callers keep the low
// bits they need.
std::int64_t parse_decimal(std::string_view text);

}  // namespace quillon
