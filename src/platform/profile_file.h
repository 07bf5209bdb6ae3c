#pragma once
// INI files as the list file and the settings file use them: kept in memory,
// sections and keys compared without regard to case and kept in the order
// they were first written, values cut to 255 characters. Loaded once and
// saved once per command, so a table of many keys stays linear.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
  // get() without a copy: nullopt when the section or key does not exist. The
  // view lasts until the file next changes.
  std::optional<std::string_view> find(std::string_view section, std::string_view key) const;
  // Appends the section and the key when new, else replaces the value in place.
  void set(std::string_view section, std::string_view key, std::string_view value);
  // The number of the section (as section_name() counts), appended when new:
  // a table writing many keys into one section finds it once.
  std::size_t section_for(std::string_view section);
  // set() in section n.
  void set_in(std::size_t n, std::string_view key, std::string_view value);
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
  // How many keys the section holds (0 when it does not exist), without copying them.
  std::size_t key_count(std::string_view section) const;
  // The same by position, in file order, without copying: section n (below
  // section_count()), its entry i (below its entry_count). The views last until
  // the file next changes.
  std::string_view section_name(std::size_t n) const { return sections_[n].name; }
  // The number of the section of that name; section_count() when there is none.
  std::size_t section_number(std::string_view section) const;
  std::size_t entry_count(std::size_t n) const { return sections_[n].entries.size(); }
  std::string_view key_at(std::size_t n, std::size_t i) const {
    return key_of(sections_[n].entries[i]);
  }
  // At most 255 characters, as get() reads it.
  std::string_view value_at(std::size_t n, std::size_t i) const {
    return value_of(sections_[n].entries[i]).substr(0, kMaxValue);
  }
  // Whether lookups of its key find entry i (false for a later repeat of a key).
  bool found_at(std::size_t n, std::size_t i) const { return sections_[n].entries[i].found; }
  // As set() for the key of entry i, which lookups find.
  void set_at(std::size_t n, std::size_t i, std::string_view value);
  // Bytes of the blocks holding key and value text, space left behind by
  // rewritten values included (bounded: that space is reclaimed).
  std::size_t text_bytes() const { return arena_.bytes(); }

 private:
  // Key and value text lives in blocks that never move once made, so a file
  // of many keys grows without copying what it holds; a reference is a block
  // number and a position packed into 32 bits.
  class Arena {
   public:
    std::uint32_t add(std::size_t size);
    char* at(std::uint32_t ref) { return blocks_[ref >> kPosBits].data.get() + (ref & kPosMask); }
    const char* at(std::uint32_t ref) const {
      return blocks_[ref >> kPosBits].data.get() + (ref & kPosMask);
    }
    void clear();
    std::size_t bytes() const { return bytes_; }

   private:
    static constexpr unsigned kPosBits = 20;
    static constexpr std::uint32_t kPosMask = (1u << kPosBits) - 1;
    // A block's bytes are not cleared when it is made: each is written before
    // it is read, and a large block is mostly never touched.
    struct Block {
      explicit Block(std::size_t n) : data(new char[n]), size(n) {}
      Block(const Block& other) : Block(other.size) {
        std::memcpy(data.get(), other.data.get(), size);
      }
      Block(Block&&) noexcept = default;
      Block& operator=(Block other) noexcept {
        std::swap(data, other.data);
        std::swap(size, other.size);
        return *this;
      }
      std::unique_ptr<char[]> data;
      std::size_t size;
    };
    std::vector<Block> blocks_;
    std::size_t pos_ = 0;    // first free byte of the last block
    std::size_t bytes_ = 0;  // of every block
  };
  // The key at ref, its value straight after it in value_cap reserved bytes.
  struct Entry {
    std::uint32_t ref;
    std::uint32_t key_len;
    std::uint32_t value_len;
    std::uint32_t value_cap;
    std::uint32_t hash;  // of the key, folded
    bool found;          // lookups of the key find this entry, not an earlier one
  };
  struct Section {
    std::string name;
    std::uint32_t hash;  // of the name, folded
    std::vector<Entry> entries;
    // Open addressing by a case-folding hash: entry number + 1, 0 for a free slot.
    // Empty while the section holds a few keys: those are searched in order.
    std::vector<std::uint32_t> index;
  };
  static constexpr std::size_t kNoSection = static_cast<std::size_t>(-1);
  struct SectionNames;
  struct KeyNames;

  std::string_view key_of(const Entry& e) const { return {arena_.at(e.ref), e.key_len}; }
  std::string_view value_of(const Entry& e) const {
    return {arena_.at(e.ref) + e.key_len, e.value_len};
  }
  const Entry* find_entry(std::string_view section, std::string_view key) const;
  std::size_t find_section(std::string_view section) const;
  std::size_t find_or_add(std::string_view section);
  std::size_t find_key(const Section& s, std::string_view key) const;
  // The same with the key's hash given, so that an insert after it hashes once.
  std::size_t find_key(const Section& s, std::string_view key, std::uint32_t hash) const;
  // Where a key stands in a section's index: its entry (kNoSection when absent)
  // and the slot holding it or free for it (kNoSection while there is no index).
  struct Place {
    std::size_t entry;
    std::size_t slot;
  };
  Place place_of(const Section& s, std::string_view key, std::uint32_t hash) const;
  // place is the key's (hash its hash): lookups find the new entry unless the key was there.
  void add_entry(Section& s, std::string_view key, std::string_view value, std::uint32_t hash,
                 const Place& place);
  void break_no_line(const Entry& e);
  void store_value(Entry& e, std::string_view value);
  // store_value, then reclaiming space when due and breaking no line.
  void replace_value(Entry& e, std::string_view value);
  void compact();
  void parse_line(std::string_view line, std::size_t& current);
  template <class Emit>
  void write_pieces(Emit&& out) const;

  std::vector<Section> sections_;
  std::vector<std::uint32_t> section_slots_;  // as Section::index, over sections_
  // The section found last: a disassembly writes key after key into one section.
  // Lookups update it, so a file is not to be read from two threads at once.
  mutable std::size_t last_section_ = kNoSection;
  Arena arena_;
  std::size_t live_ = 0;   // arena bytes entries hold
  std::size_t waste_ = 0;  // arena bytes left behind by values that moved
};

std::string to_lower(std::string_view s);
// The same into out, whose buffer a loop over many names uses again.
void lower_into(std::string& out, std::string_view s);
std::string to_upper(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
bool istarts_with(std::string_view s, std::string_view prefix);
bool iends_with(std::string_view s, std::string_view suffix);

}  // namespace quillon
