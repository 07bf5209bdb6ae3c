#pragma once
// The dialog's vertical scroll bar as the core sees it; front ends draw it.
#include <cstdint>

namespace quillon {

struct ScrollBar {
  bool shown = false;
  std::int32_t min = 0;
  std::int32_t max = 0;
  std::int32_t thumb = 0;

  void set_range(std::int32_t lo, std::int32_t hi) {
    min = lo;
    max = hi;
  }
  // The bar keeps its thumb inside its range, as a platform scroll bar does.
  void set_thumb(std::int32_t pos) {
    if (max >= min) {
      if (pos < min) pos = min;
      if (pos > max) pos = max;
    }
    thumb = pos;
  }
};

}  // namespace quillon
