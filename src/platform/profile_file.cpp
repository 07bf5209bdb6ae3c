#include "platform/profile_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/file.h"

namespace quillon {

std::string to_upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

namespace {

// Each byte with A-Z folded to a-z: a table, so that hashing and comparing a
// name costs no branch per character (the list file's lookups are the hot
// path of a disassembly of many thousand keys).
constexpr std::array<unsigned char, 256> kFolded = [] {
  std::array<unsigned char, 256> t{};
  for (std::size_t i = 0; i < t.size(); ++i)
    t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i - 'A' + 'a' : i);
  return t;
}();

unsigned char fold(char c) {
  return kFolded[static_cast<unsigned char>(c)];
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes with A-Z folded to a-z at once: a byte's high bit after adding
// says whether its low seven bits reach 'A' and whether they pass 'Z'.
std::uint64_t fold8(std::uint64_t x) {
  const std::uint64_t low7 = x & ~kHighBits;
  const std::uint64_t from_a = low7 + (0x80 - 'A') * kEveryByte;
  const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kEveryByte;
  const std::uint64_t upper = from_a & ~past_z & ~x & kHighBits;
  return x | upper >> 2;  // 0x80 >> 2 is the bit that makes a letter small
}

}  // namespace

namespace {
bool same8(const char* a, const char* b) {
  std::uint64_t x, y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  return x == y || fold8(x) == fold8(y);
}
}  // namespace

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Eight bytes at a time, the last eight first: the names a table writes
  // differ in their numbers, at the end, and every lookup compares one.
  const std::size_t n = a.size();
  if (n >= 8) {
    if (!same8(a.data() + n - 8, b.data() + n - 8)) return false;
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (!same8(a.data() + i, b.data() + i)) return false;
    return true;
  }
  for (std::size_t i = n; i-- > 0;)
    if (a[i] != b[i] && fold(a[i]) != fold(b[i])) return false;
  return true;
}

void lower_into(std::string& out, std::string_view s) {
  out.assign(s);
  char* p = out.data();
  std::size_t i = 0;
  for (; out.size() - i >= 8; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    w = fold8(w);
    std::memcpy(p + i, &w, 8);
  }
  for (; i < out.size(); ++i) p[i] = static_cast<char>(fold(p[i]));
}

std::string to_lower(std::string_view s) {
  std::string out;
  lower_into(out, s);
  return out;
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

// Editors that mark a file as UTF-8 put these bytes before its first section.
std::string_view skip_utf8_mark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

std::string_view cut_value(std::string_view v) {
  return v.size() > ProfileFile::kMaxValue ? v.substr(0, ProfileFile::kMaxValue) : v;
}

constexpr std::size_t kFirstBlock = 4096;
// A section's first keys: room is made for them at once, and they are searched in order.
constexpr std::size_t kFirstEntries = 8;
constexpr std::size_t kBlock = std::size_t{1} << 20;  // positions within it fit in 20 bits
constexpr std::size_t kMaxBlocks = std::size_t{1} << 12;
// Writes and reads go through a buffer of this size instead of the whole text.
constexpr std::size_t kIoChunk = 65536;

// Eight bytes at a time: a disassembly hashes every key it writes.
std::uint32_t folded_hash(std::string_view s) {
  constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
  std::uint64_t h = 14695981039346656037ull ^ s.size();
  std::size_t i = 0;
  for (; s.size() - i >= 8; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ fold8(w)) * kMultiplier;
    h ^= h >> 32;
  }
  if (i < s.size()) {
    std::uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ fold8(w)) * kMultiplier;
  }
  // The low bits pick the slot: mix the high ones into them.
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<std::uint32_t>(h);
}

std::uint32_t checked_u32(std::size_t n) {
  if (n > UINT32_MAX) throw std::length_error("profile file text too long");
  return static_cast<std::uint32_t>(n);
}

// The slot holding a name equal to key (ignoring case), else the free slot
// where it would go. names.hash(n) is name n's hash, compared before the name
// itself. table is never full.
template <class Names>
std::size_t probe(const std::vector<std::uint32_t>& table, std::string_view key, std::uint32_t hash,
                  const Names& names) {
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint32_t v = table[i];
    if (v == 0 || (names.hash(v - 1) == hash && iequals(names.name(v - 1), key))) return i;
  }
}

// The first free slot for a name of this hash that the table does not hold yet.
std::size_t free_slot(const std::vector<std::uint32_t>& table, std::uint32_t hash) {
  const std::size_t mask = table.size() - 1;
  std::size_t i = hash & mask;
  while (table[i] != 0) i = (i + 1) & mask;
  return i;
}

// Puts number n, a name the table does not hold, into table, growing the
// table fourfold first when count names would fill more than half of it
// (a table of many keys is rehashed fewer times).
template <class Names>
void insert_slot(std::vector<std::uint32_t>& table, std::size_t n, std::size_t count,
                 const Names& names) {
  if (2 * count > table.size()) {
    std::vector<std::uint32_t> grown(std::max<std::size_t>(16, 4 * table.size()), 0);
    for (std::uint32_t v : table)
      if (v) grown[free_slot(grown, names.hash(v - 1))] = v;
    table.swap(grown);
  }
  table[free_slot(table, names.hash(n))] = static_cast<std::uint32_t>(n + 1);
}

}  // namespace

std::uint32_t ProfileFile::Arena::add(std::size_t size) {
  if (blocks_.empty() || pos_ + size > blocks_.back().size || pos_ > kPosMask) {
    if (blocks_.size() >= kMaxBlocks) throw std::length_error("profile file text too long");
    std::size_t next = blocks_.empty() ? kFirstBlock : std::min(2 * blocks_.back().size, kBlock);
    // A text longer than a block gets one of its own.
    blocks_.emplace_back(std::max(next, size));
    bytes_ += blocks_.back().size;
    pos_ = 0;
  }
  auto ref = static_cast<std::uint32_t>((blocks_.size() - 1) << kPosBits | pos_);
  pos_ += size;
  return ref;
}

void ProfileFile::Arena::clear() {
  blocks_.clear();
  pos_ = 0;
  bytes_ = 0;
}

bool ProfileFile::load(const std::string& path) {
  clear();
  if (!file_exists(path)) return true;
  File f = File::open_read(path);
  if (!f.is_open()) return false;
  // Read a piece at a time: the whole text is never held beside what it parses into.
  std::vector<std::uint8_t> buf(kIoChunk);
  std::string partial;  // a line cut by the end of a piece
  std::size_t current = kNoSection;
  bool first = true;
  auto line = [&](std::string_view text) {
    if (first) text = skip_utf8_mark(text);
    first = false;
    parse_line(text, current);
  };
  for (;;) {
    long long n = f.read(buf);
    if (n < 0) {
      clear();
      return false;
    }
    if (n == 0) break;
    std::string_view piece(reinterpret_cast<const char*>(buf.data()), static_cast<std::size_t>(n));
    for (auto nl = piece.find('\n'); nl != std::string_view::npos; nl = piece.find('\n')) {
      if (partial.empty()) {
        line(piece.substr(0, nl));
      } else {
        partial.append(piece.substr(0, nl));
        line(partial);
        partial.clear();
      }
      piece.remove_prefix(nl + 1);
    }
    partial.append(piece);
  }
  line(partial);
  return true;
}

void ProfileFile::parse(std::string_view text) {
  clear();
  text = skip_utf8_mark(text);
  std::size_t current = kNoSection;
  while (!text.empty()) {
    auto nl = text.find('\n');
    parse_line(text.substr(0, nl), current);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
  }
}

void ProfileFile::parse_line(std::string_view line, std::size_t& current) {
  line = trim(line);
  if (line.empty() || line.front() == ';') return;
  if (line.front() == '[') {
    auto close = line.find(']');
    std::string_view name =
        trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
    current = find_or_add(name);
    return;
  }
  // Keys before any section belong to none: no lookup names a section-less key.
  if (current == kNoSection) return;
  auto eq = line.find('=');
  if (eq == std::string_view::npos) return;
  std::string_view key = trim(line.substr(0, eq));
  std::string_view value = trim(line.substr(eq + 1));
  if (key.empty()) return;
  Section& s = sections_[current];
  // The first occurrence of a repeated key is the one a lookup finds; the
  // others stay in their place for keys() and the next save.
  const std::uint32_t hash = folded_hash(key);
  add_entry(s, key, value, hash, place_of(s, key, hash));
}

template <class Emit>
void ProfileFile::write_pieces(Emit&& out) const {
  for (const Section& s : sections_) {
    out("[");
    out(s.name);
    out("]\n");
    for (const Entry& e : s.entries) {
      out(key_of(e));
      out("=");
      out(value_of(e));
      out("\n");
    }
  }
}

std::string ProfileFile::serialize() const {
  std::size_t size = 0;
  write_pieces([&](std::string_view piece) { size += piece.size(); });
  std::string out;
  out.reserve(size);
  write_pieces([&](std::string_view piece) { out += piece; });
  return out;
}

OutputResult ProfileFile::save(const std::string& path, const OutputPolicy& policy) const {
  OutputFile out = OutputFile::create(path, policy);
  if (!out.is_open()) return {false, out.message()};
  std::string buf;
  buf.reserve(kIoChunk);
  bool ok = true;
  write_pieces([&](std::string_view piece) {
    buf += piece;
    if (buf.size() >= kIoChunk) {
      ok = ok && out.write(buf);
      buf.clear();
    }
  });
  if (ok && out.write(buf) && out.commit()) return {true, {}};
  return {false, out.message()};
}

// The names of a file's sections and of a section's keys, with their hashes, as probe asks.
struct ProfileFile::SectionNames {
  const std::vector<Section>& sections;
  std::string_view name(std::size_t n) const { return sections[n].name; }
  std::uint32_t hash(std::size_t n) const { return sections[n].hash; }
};
struct ProfileFile::KeyNames {
  const ProfileFile& file;
  const Section& section;
  std::string_view name(std::size_t n) const { return file.key_of(section.entries[n]); }
  std::uint32_t hash(std::size_t n) const { return section.entries[n].hash; }
};

std::size_t ProfileFile::find_section(std::string_view section) const {
  if (last_section_ < sections_.size() && iequals(sections_[last_section_].name, section))
    return last_section_;
  if (section_slots_.empty()) return kNoSection;
  std::uint32_t v =
      section_slots_[probe(section_slots_, section, folded_hash(section), SectionNames{sections_})];
  if (!v) return kNoSection;
  last_section_ = v - 1;
  return last_section_;
}

std::size_t ProfileFile::find_or_add(std::string_view section) {
  if (last_section_ < sections_.size() && iequals(sections_[last_section_].name, section))
    return last_section_;
  // One hash and one probe, whether the section is there or is added in the slot found free.
  const std::uint32_t hash = folded_hash(section);
  std::size_t slot = kNoSection;
  if (!section_slots_.empty()) {
    slot = probe(section_slots_, section, hash, SectionNames{sections_});
    if (const std::uint32_t v = section_slots_[slot]) return last_section_ = v - 1;
  }
  const std::size_t n = sections_.size();
  checked_u32(n + 1);
  sections_.push_back(Section{std::string(section), hash, {}, {}});
  // Room for a chain's first keys at once: most sections hold a few, each
  // growth of the vector is an allocation and a copy.
  sections_.back().entries.reserve(kFirstEntries);
  if (slot != kNoSection && 2 * sections_.size() <= section_slots_.size())
    section_slots_[slot] = static_cast<std::uint32_t>(n + 1);
  else
    insert_slot(section_slots_, n, sections_.size(), SectionNames{sections_});
  return last_section_ = n;
}

std::size_t ProfileFile::find_key(const Section& s, std::string_view key) const {
  return find_key(s, key, folded_hash(key));
}

std::size_t ProfileFile::find_key(const Section& s, std::string_view key,
                                  std::uint32_t hash) const {
  return place_of(s, key, hash).entry;
}

ProfileFile::Place ProfileFile::place_of(const Section& s, std::string_view key,
                                         std::uint32_t hash) const {
  if (s.index.empty()) {
    // A section of a few keys has no index: they are compared in order, the
    // first of a repeated key first.
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
      const Entry& e = s.entries[i];
      if (e.hash == hash && e.found && iequals(key_of(e), key)) return {i, kNoSection};
    }
    return {kNoSection, kNoSection};
  }
  const std::size_t slot = probe(s.index, key, hash, KeyNames{*this, s});
  const std::uint32_t v = s.index[slot];
  return {v ? v - 1 : kNoSection, slot};
}

const ProfileFile::Entry* ProfileFile::find_entry(std::string_view section,
                                                  std::string_view key) const {
  std::size_t n = find_section(section);
  if (n == kNoSection) return nullptr;
  const Section& s = sections_[n];
  std::size_t e = find_key(s, key);
  return e == kNoSection ? nullptr : &s.entries[e];
}

void ProfileFile::add_entry(Section& s, std::string_view key, std::string_view value,
                            std::uint32_t hash, const Place& place) {
  const bool indexed = place.entry == kNoSection;
  // One check for all three counts: the key, the value and the entries each stay below it.
  if (key.size() + value.size() > UINT32_MAX || s.entries.size() >= UINT32_MAX)
    throw std::length_error("profile file text too long");
  const auto key_len = static_cast<std::uint32_t>(key.size());
  const auto value_len = static_cast<std::uint32_t>(value.size());
  const std::uint32_t ref = arena_.add(std::size_t{key_len} + value_len);
  char* at = arena_.at(ref);
  if (key_len) std::memcpy(at, key.data(), key_len);
  if (value_len) std::memcpy(at + key_len, value.data(), value_len);
  s.entries.push_back({ref, key_len, value_len, value_len, hash, indexed});
  live_ += std::size_t{key_len} + value_len;
  if (!indexed) return;
  if (s.index.empty()) {
    if (s.entries.size() <= kFirstEntries) return;
    // The section outgrew the search in order: every key lookups find goes into its index.
    std::size_t held = 0;
    for (std::size_t i = 0; i < s.entries.size(); ++i)
      if (s.entries[i].found) insert_slot(s.index, i, ++held, KeyNames{*this, s});
    return;
  }
  // The free slot the lookup ended on takes it, unless the index must grow first.
  if (place.slot != kNoSection && 2 * s.entries.size() <= s.index.size())
    s.index[place.slot] = static_cast<std::uint32_t>(s.entries.size());
  else
    insert_slot(s.index, s.entries.size() - 1, s.entries.size(), KeyNames{*this, s});
}

void ProfileFile::store_value(Entry& e, std::string_view value) {
  const std::uint32_t len = checked_u32(value.size());
  if (len > e.value_cap) {
    // Too long for its place: the key and the value move to the end, and the
    // old place is reclaimed once such leftovers outweigh what is held.
    const std::uint32_t ref = arena_.add(std::size_t{e.key_len} + len);
    std::copy_n(arena_.at(e.ref), e.key_len, arena_.at(ref));
    waste_ += std::size_t{e.key_len} + e.value_cap;
    live_ += std::size_t{len} - e.value_cap;
    e.ref = ref;
    e.value_cap = len;
  }
  std::copy(value.begin(), value.end(), arena_.at(e.ref) + e.key_len);
  e.value_len = len;
}

void ProfileFile::compact() {
  Arena fresh;
  live_ = 0;
  for (Section& s : sections_)
    for (Entry& e : s.entries) {
      const std::size_t size = std::size_t{e.key_len} + e.value_len;
      const std::uint32_t ref = fresh.add(size);
      std::copy_n(arena_.at(e.ref), size, fresh.at(ref));
      e.ref = ref;
      e.value_cap = e.value_len;
      live_ += size;
    }
  arena_ = std::move(fresh);
  waste_ = 0;
}

std::string ProfileFile::get(std::string_view section, std::string_view key,
                             std::string_view def) const {
  return std::string(find(section, key).value_or(cut_value(def)));
}

std::optional<std::string_view> ProfileFile::find(std::string_view section,
                                                  std::string_view key) const {
  const Entry* e = find_entry(section, key);
  if (!e) return std::nullopt;
  return cut_value(value_of(*e));
}

bool ProfileFile::has(std::string_view section, std::string_view key) const {
  return find_entry(section, key) != nullptr;
}

void ProfileFile::set(std::string_view section, std::string_view key, std::string_view value) {
  set_in(find_or_add(section), key, value);
}

std::size_t ProfileFile::section_for(std::string_view section) {
  return find_or_add(section);
}

void ProfileFile::set_in(std::size_t n, std::string_view key, std::string_view value) {
  Section& s = sections_[n];
  const std::uint32_t hash = folded_hash(key);
  const Place place = place_of(s, key, hash);
  if (place.entry == kNoSection) {
    add_entry(s, key, value, hash, place);
    break_no_line(s.entries.back());
  } else {
    replace_value(s.entries[place.entry], value);
  }
}

void ProfileFile::set_at(std::size_t n, std::size_t i, std::string_view value) {
  replace_value(sections_[n].entries[i], value);
}

void ProfileFile::replace_value(Entry& e, std::string_view value) {
  store_value(e, value);
  if (waste_ > kFirstBlock && waste_ > live_) compact();
  break_no_line(e);
}

void ProfileFile::add(std::string_view section, std::string_view key, std::string_view value) {
  Section& s = sections_[find_or_add(section)];
  const std::uint32_t hash = folded_hash(key);
  add_entry(s, key, value, hash, place_of(s, key, hash));
  break_no_line(s.entries.back());
}

void ProfileFile::break_no_line(const Entry& e) {
  // A value holding a line break would split into two lines on disk.
  char* v = arena_.at(e.ref) + e.key_len;
  if (!std::memchr(v, '\n', e.value_len) && !std::memchr(v, '\r', e.value_len)) return;
  for (std::uint32_t i = 0; i < e.value_len; ++i)
    if (v[i] == '\n' || v[i] == '\r') v[i] = ' ';
}

void ProfileFile::clear() {
  last_section_ = kNoSection;
  sections_.clear();
  section_slots_.clear();
  arena_.clear();
  live_ = 0;
  waste_ = 0;
}

std::vector<std::string> ProfileFile::section_names() const {
  std::vector<std::string> out;
  for (const Section& s : sections_) out.push_back(s.name);
  return out;
}

std::size_t ProfileFile::section_number(std::string_view section) const {
  std::size_t n = find_section(section);
  return n == kNoSection ? sections_.size() : n;
}

std::size_t ProfileFile::key_count(std::string_view section) const {
  std::size_t n = find_section(section);
  return n == kNoSection ? 0 : sections_[n].entries.size();
}

std::vector<std::string> ProfileFile::keys(std::string_view section) const {
  std::vector<std::string> out;
  std::size_t n = find_section(section);
  if (n == kNoSection) return out;
  out.reserve(sections_[n].entries.size());
  for (const Entry& e : sections_[n].entries) out.emplace_back(key_of(e));
  return out;
}

}  // namespace quillon
