#pragma once
// INI files as the list file and the settings file use them: kept in memory,
// sections and keys compared without regard to case and kept in the order
// they were first written, values cut to 255 characters. Loaded once and
// saved once per command, so a table of many keys stays linear.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/output_file.h"

namespace quillon {

class ProfileFile {
 public:
  static constexpr std::size_t kMaxValue = 255;

  ProfileFile() = default;

  // Reads path; a file that does not exist (or cannot be read) loads as empty.
  // Returns false only when the file exists but could not be read.
  bool load(const std::string& path);
  void parse(std::string_view text);
  // Writes the whole file through OutputFile: replaced only when complete, and
  // refused where the policy says (an input, a device, ...).
  OutputResult save(const std::string& path, const OutputPolicy& policy = {}) const;
  std::string serialize() const;

  // The value, or def when the section or key does not exist. At most 255 characters.
  std::string get(std::string_view section, std::string_view key, std::string_view def) const;
  bool has(std::string_view section, std::string_view key) const;
  // Appends the section and the key when new, else replaces the value in place.
  void set(std::string_view section, std::string_view key, std::string_view value);
  // Appends the key even when the section has it already: lookups still find
  // the first, keys() lists both in file order. For the few tables whose keys
  // carry the data and may repeat (the part-of-title entries).
  void add(std::string_view section, std::string_view key, std::string_view value);

  void clear();
  bool empty() const { return sections_.empty(); }
  std::size_t section_count() const { return sections_.size(); }
  std::vector<std::string> section_names() const;
  // Keys of a section in file order (empty when the section does not exist).
  std::vector<std::string> keys(std::string_view section) const;

 private:
  struct Entry {
    std::string key;
    std::string value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    std::unordered_map<std::string, std::size_t> index;  // lower-case key -> entry
  };
  const Section* find(std::string_view section) const;
  Section& find_or_add(std::string_view section);

  std::vector<Section> sections_;
  std::unordered_map<std::string, std::size_t> index_;  // lower-case name -> section
};

std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
bool istarts_with(std::string_view s, std::string_view prefix);
bool iends_with(std::string_view s, std::string_view suffix);

}  // namespace quillon
