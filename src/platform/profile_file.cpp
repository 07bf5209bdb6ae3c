#include "platform/profile_file.h"

#include "platform/file.h"

namespace quillon {

std::string to_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string to_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool istarts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

bool iends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && iequals(s.substr(s.size() - suffix.size()), suffix);
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::string_view cut_value(std::string_view v) {
  return v.size() > ProfileFile::kMaxValue ? v.substr(0, ProfileFile::kMaxValue) : v;
}

}  // namespace

bool ProfileFile::load(const std::string& path) {
  clear();
  if (!file_exists(path)) return true;
  std::string text;
  if (!read_whole_file(path, text)) return false;
  parse(text);
  return true;
}

void ProfileFile::parse(std::string_view text) {
  clear();
  // Editors that mark a file as UTF-8 put these bytes before its first section.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  Section* current = nullptr;
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    line = trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      auto close = line.find(']');
      std::string_view name =
          trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      current = &find_or_add(name);
      continue;
    }
    // Keys before any section belong to none: no lookup names a section-less key.
    if (!current) continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    if (key.empty()) continue;
    // The first occurrence of a repeated key is the one a lookup finds; the
    // others stay in their place for keys() and the next save.
    current->index.emplace(to_lower(key), current->entries.size());
    current->entries.push_back({std::string(key), std::string(value)});
  }
}

std::string ProfileFile::serialize() const {
  std::string out;
  for (const Section& s : sections_) {
    out += '[';
    out += s.name;
    out += "]\n";
    for (const Entry& e : s.entries) {
      out += e.key;
      out += '=';
      out += e.value;
      out += '\n';
    }
  }
  return out;
}

OutputResult ProfileFile::save(const std::string& path, const OutputPolicy& policy) const {
  return write_output_file(path, serialize(), policy);
}

const ProfileFile::Section* ProfileFile::find(std::string_view section) const {
  auto it = index_.find(to_lower(section));
  return it == index_.end() ? nullptr : &sections_[it->second];
}

ProfileFile::Section& ProfileFile::find_or_add(std::string_view section) {
  std::string ls = to_lower(section);
  auto it = index_.find(ls);
  if (it != index_.end()) return sections_[it->second];
  index_.emplace(std::move(ls), sections_.size());
  sections_.push_back(Section{std::string(section), {}, {}});
  return sections_.back();
}

std::string ProfileFile::get(std::string_view section, std::string_view key,
                             std::string_view def) const {
  const Section* s = find(section);
  if (s) {
    auto it = s->index.find(to_lower(key));
    if (it != s->index.end()) return std::string(cut_value(s->entries[it->second].value));
  }
  return std::string(cut_value(def));
}

bool ProfileFile::has(std::string_view section, std::string_view key) const {
  const Section* s = find(section);
  return s && s->index.count(to_lower(key));
}

void ProfileFile::set(std::string_view section, std::string_view key, std::string_view value) {
  Section& s = find_or_add(section);
  // A value holding a line break would split into two lines on disk.
  std::string v(value);
  for (char& c : v)
    if (c == '\n' || c == '\r') c = ' ';
  std::string lk = to_lower(key);
  auto it = s.index.find(lk);
  if (it != s.index.end()) {
    s.entries[it->second].value = std::move(v);
    return;
  }
  s.index.emplace(std::move(lk), s.entries.size());
  s.entries.push_back({std::string(key), std::move(v)});
}

void ProfileFile::clear() {
  sections_.clear();
  index_.clear();
}

std::vector<std::string> ProfileFile::section_names() const {
  std::vector<std::string> out;
  for (const Section& s : sections_) out.push_back(s.name);
  return out;
}

void ProfileFile::add(std::string_view section, std::string_view key, std::string_view value) {
  Section& s = find_or_add(section);
  std::string v(value);
  for (char& c : v)
    if (c == '\n' || c == '\r') c = ' ';
  s.index.emplace(to_lower(key), s.entries.size());
  s.entries.push_back({std::string(key), std::move(v)});
}

std::vector<std::string> ProfileFile::keys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = find(section))
    for (const Entry& e : s->entries) out.push_back(e.key);
  return out;
}

}  // namespace quillon
