#include "ifo/assembly_report.h"

#include <algorithm>

#include "platform/format.h"

namespace quillon {

Answer ReportingShell::message_box(const std::string& text, const std::string& caption,
                                   MessageType type) {
  // Questions (a VOB beyond its size) are the user's to answer, not problems.
  if (type != MessageType::ok) return inner_.message_box(text, caption, type);
  ++problems_;
  auto kind =
      std::find_if(kinds_.begin(), kinds_.end(), [&](const auto& k) { return k.first == caption; });
  if (kind == kinds_.end()) kind = kinds_.insert(kinds_.end(), {caption, 0});
  if (++kind->second <= kShownPerKind) return inner_.message_box(text, caption, type);
  return Answer::ok;
}

void ReportingShell::show_counts() {
  for (auto& [caption, count] : kinds_) {
    if (count <= kShownPerKind) continue;
    const int hidden = count - kShownPerKind;
    inner_.message_box(
        format("... and %d more message%s like these, not shown", hidden, hidden == 1 ? "" : "s"),
        caption, MessageType::ok);
    count = kShownPerKind;
  }
}

}  // namespace quillon
