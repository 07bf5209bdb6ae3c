#include "platform/listing.h"

#include <cstdarg>

#include "platform/format.h"

namespace quillon {

namespace {
constexpr std::size_t kKeptLines = 1024;
}  // namespace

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
  // Give the room back when it is large: a listing of a large table would
  // otherwise keep its size in memory through whatever the next command does.
  // A page's worth is kept, as the next view of a table fills it again.
  if (lines_.capacity() > kKeptLines)
    std::vector<std::string>().swap(lines_);
  else
    lines_.clear();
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
