#pragma once
// The list of output lines every view writes into; the window draws it, the
// command line prints it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// Receives lines as they are added when the listing streams instead of keeping
// them (the command line's --all over a large file keeps memory bounded).
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void line(std::string_view text) = 0;
};

class Listing {
 public:
  void add_line(std::string text);
  // Same, from a view: no string is made when the lines go to a sink.
  void add_view(std::string_view text);
  void add_linef(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void clear();

  // Selection: -1 when nothing is selected.
  int selected() const { return selected_; }
  // Fails (false) when there is no line i.
  bool select(int i);
  std::optional<std::string> text(int i) const;

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  const std::vector<std::string>& lines() const { return lines_; }

  // Bumped on every change, so a front end knows when to redraw.
  std::uint64_t revision() const { return revision_; }

  // While a sink is set, added lines go to it and are not kept.
  void set_sink(LineSink* sink) { sink_ = sink; }
  LineSink* sink() const { return sink_; }

 private:
  std::vector<std::string> lines_;
  int selected_ = -1;
  std::uint64_t revision_ = 0;
  LineSink* sink_ = nullptr;
};

}  // namespace quillon
