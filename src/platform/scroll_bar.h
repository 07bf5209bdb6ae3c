#pragma once
// The dialog's vertical scroll bar as the core sees it; front ends draw it.
#include <cstdint>

namespace quillon {

// What the bar reports: a step, a page, the thumb let go at a position, and the
// end of a move (when the thumb's position takes effect).
enum class ScrollCode { line_up, line_down, page_up, page_down, thumb_position, end_scroll };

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
