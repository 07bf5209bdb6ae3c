#include "platform/shell.h"

namespace quillon {

std::vector<FilterEntry> parse_filter(const std::string& filter) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  std::vector<FilterEntry> out;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    FilterEntry e{parts[i], {}};
    std::string pat;
    for (char c : parts[i + 1] + ";") {
      if (c == ';') {
        if (!pat.empty()) e.patterns.push_back(pat);
        pat.clear();
      } else {
        pat += c;
      }
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace quillon
