#include "platform/listing.h"

#include <cstdarg>

#include "platform/format.h"

namespace quillon {

void Listing::add_line(std::string text) {
  if (sink_) {
    sink_->line(text);
    return;
  }
  lines_.push_back(std::move(text));
  ++revision_;
}

void Listing::add_view(std::string_view text) {
  if (sink_) {
    sink_->line(text);
    return;
  }
  lines_.emplace_back(text);
  ++revision_;
}

void Listing::add_linef(const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::string line = vformat(fmt, args);
  va_end(args);
  add_line(std::move(line));
}

void Listing::clear() {
  // Give the room back: a listing of a large table would otherwise keep its
  // size in memory through whatever the next command does.
  std::vector<std::string>().swap(lines_);
  selected_ = -1;
  ++revision_;
}

bool Listing::select(int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= lines_.size()) return false;
  selected_ = i;
  ++revision_;
  return true;
}

std::optional<std::string> Listing::text(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= lines_.size()) return std::nullopt;
  return lines_[static_cast<std::size_t>(i)];
}

}  // namespace quillon
