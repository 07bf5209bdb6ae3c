#include "app/find.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/file_commands.h"
#include "app/go_to.h"
#include "dvd/stream_kinds.h"
#include "platform/format.h"
#include "platform/page_buffer.h"
#include "stream/record_listing.h"

namespace quillon {

namespace {

constexpr std::uint32_t kFindBlock = 512;  // records a read, as the listing reads them

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The rest of text after a leading word and blanks or '=' / ':', or nothing
// when text does not begin with the word as a word of its own.
std::optional<std::string> after_word(const std::string& text, std::string_view word) {
  if (text.size() < word.size() || text.compare(0, word.size(), word) != 0) return std::nullopt;
  if (text.size() > word.size() && std::isalnum(static_cast<unsigned char>(text[word.size()])))
    return std::nullopt;
  return trimmed(text.substr(word.size()));
}

constexpr std::uint16_t bit(SectorType t) {
  return static_cast<std::uint16_t>(1u << t);
}

// Kinds by the names the record lines and list --json give them, and the short
// ones people type.
struct KindName {
  const char* name;
  std::uint16_t kinds;
};
constexpr std::uint16_t kAudio =
    bit(sector_ac3) | bit(sector_dts) | bit(sector_sdds) | bit(sector_pcm) | bit(sector_mpeg_audio);
constexpr KindName kKindNames[] = {
    {"video", bit(sector_video)},
    {"navigation", bit(sector_navigation)},
    {"navigations", bit(sector_navigation)},
    {"nav", bit(sector_navigation)},
    {"subpicture", bit(sector_subpicture)},
    {"sub-picture", bit(sector_subpicture)},
    {"ac3", bit(sector_ac3)},
    {"ac-3", bit(sector_ac3)},
    {"ac-3 audio", bit(sector_ac3)},
    {"dts", bit(sector_dts)},
    {"sdds", bit(sector_sdds)},
    {"lpcm", bit(sector_pcm)},
    {"pcm", bit(sector_pcm)},
    {"mpeg_audio", bit(sector_mpeg_audio)},
    {"mpeg audio", bit(sector_mpeg_audio)},
    {"mpa", bit(sector_mpeg_audio)},
    {"audio", kAudio},
    {"padding", bit(sector_padding)},
    {"illegal", bit(sector_illegal)},
};

std::uint16_t kinds_named(const std::string& name) {
  for (const KindName& k : kKindNames)
    if (name == k.name) return k.kinds;
  return 0;
}

bool compare_pts(FindQuery::Compare c, std::uint64_t pts, std::uint64_t want) {
  switch (c) {
    case FindQuery::Compare::equal:
      return pts == want;
    case FindQuery::Compare::less:
      return pts < want;
    case FindQuery::Compare::less_equal:
      return pts <= want;
    case FindQuery::Compare::greater:
      return pts > want;
    case FindQuery::Compare::greater_equal:
      return pts >= want;
  }
  return false;
}

bool records_view(const Session& s) {
  const FileContext& f = s.app.file;
  return f.is_open() && f.is_stream() && !f.hex_mode && !f.details_mode;
}

bool starts_with_digit(const std::string& line) {
  return !line.empty() && line[0] >= '0' && line[0] <= '9';
}

// The search runs from start (exclusive) one way round the n positions and
// past the end to the other side; start may lie just outside (-1 or n) when
// nothing is selected, so that the first position searched is the nearest one.
struct Round {
  std::int64_t start;
  std::int64_t n;
  bool backward;
  std::int64_t index(std::int64_t k) const { return backward ? start - k : start + k; }
  std::uint64_t at(std::int64_t k) const {
    return static_cast<std::uint64_t>(((index(k) % n) + n) % n);
  }
  bool wrapped(std::int64_t k) const { return index(k) < 0 || index(k) >= n; }
};

const char* wrap_note(const Round& r, std::int64_t k) {
  if (!r.wrapped(k)) return "";
  return r.backward ? " (past the first, from the last on)" : " (past the last, from the first on)";
}

bool find_in_lines(Session& s, const FindQuery& q, const std::string& shown, bool backward) {
  Listing& listing = s.app.listing;
  const auto n = static_cast<std::int64_t>(listing.size());
  std::int64_t start = listing.selected();
  if (start < 0) start = backward ? n : -1;
  const Round r{start, n, backward};
  for (std::int64_t k = 1; k <= n; ++k) {
    const std::uint64_t i = r.at(k);
    if (lower(listing.lines()[i]).find(q.text) == std::string::npos) continue;
    listing.select(static_cast<int>(i));
    s.shell.status(format("Found \"%s\" on line %llu%s", shown.c_str(),
                          static_cast<unsigned long long>(i + 1), wrap_note(r, k)));
    return true;
  }
  s.shell.status(format("Find: \"%s\" is not in the %lld lines shown", shown.c_str(),
                        static_cast<long long>(n)));
  return false;
}

// The record the selection names: its own line, or the record line above a
// picture line.
std::optional<std::uint64_t> selected_record(const Listing& listing) {
  for (int i = listing.selected(); i >= 0; --i) {
    const std::string& line = listing.lines()[static_cast<std::size_t>(i)];
    if (starts_with_digit(line)) return record_of_line(line);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> first_listed_record(const Listing& listing) {
  for (const std::string& line : listing.lines())
    if (starts_with_digit(line)) return record_of_line(line);
  return std::nullopt;
}

// Records read a block at a time, in the direction of the search.
class RecordReader {
 public:
  explicit RecordReader(const FileContext& f) : f_(f), buf_((kFindBlock + 1) * kRecordSize) {}

  // The record and the one after it as far as the file has them; empty when unreadable.
  Bytes pair(std::uint64_t n, bool backward) {
    if (n < lo_ || n >= lo_ + count_) {
      lo_ = backward ? (n >= kFindBlock - 1 ? n - (kFindBlock - 1) : 0) : n;
      count_ =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(kFindBlock, f_.record_count - lo_));
      const long long got = f_.handle.read_at(
          lo_ * kRecordSize, std::span<std::uint8_t>(buf_.data(), (count_ + 1) * kRecordSize));
      got_ = got < 0 ? 0 : static_cast<std::size_t>(got);
    }
    const std::size_t at = static_cast<std::size_t>(n - lo_) * kRecordSize;
    if (at >= got_) return {};
    return Bytes(buf_.data() + at, std::min<std::size_t>(2 * kRecordSize, got_ - at));
  }

 private:
  const FileContext& f_;
  PageBuffer buf_;
  std::uint64_t lo_ = 0;
  std::uint32_t count_ = 0;
  std::size_t got_ = 0;
};

bool record_matches(const FindQuery& q, std::uint64_t n, Bytes pair, Listing& scratch) {
  StreamState state;
  if (q.kind == FindQuery::Kind::text) {
    scratch.clear();
    list_one_record(scratch, state, n, pair);
    return std::any_of(scratch.lines().begin(), scratch.lines().end(), [&](const std::string& l) {
      return lower(l).find(q.text) != std::string::npos;
    });
  }
  const RecordFacts facts = examine_record(state, pair);
  if (q.kind == FindQuery::Kind::sector_kind)
    return facts.type < 16 && (q.kinds & (1u << facts.type)) != 0;
  if (!facts.pack) return false;
  if (q.kind == FindQuery::Kind::stream_id) return facts.stream_id == q.stream_id;
  return facts.pts && compare_pts(q.compare, *facts.pts, q.pts);
}

bool find_record(Session& s, const FindQuery& q, const std::string& shown, bool backward) {
  FileContext& f = s.app.file;
  const auto n = static_cast<std::int64_t>(f.record_count);
  std::int64_t start = 0;
  if (auto sel = selected_record(s.app.listing))
    start = static_cast<std::int64_t>(*sel);
  else if (auto first = first_listed_record(s.app.listing))
    start = static_cast<std::int64_t>(*first) + (backward ? 0 : -1);
  else
    start = backward ? n : -1;
  const Round r{start, n, backward};
  RecordReader reader(f);
  Listing scratch;
  s.shell.set_cursor(Cursor::wait);
  s.shell.progress_begin("Finding", f.record_count);
  std::optional<std::int64_t> found;
  bool stopped = false;
  std::uint64_t stopped_at = 0;
  for (std::int64_t k = 1; k <= n; ++k) {
    const std::uint64_t at = r.at(k);
    if (k % kFindBlock == 0 && !s.shell.progress_step(static_cast<std::uint64_t>(k))) {
      stopped = true;
      stopped_at = at;
      break;
    }
    const Bytes pair = reader.pair(at, backward);
    if (pair.empty()) continue;
    if (record_matches(q, at, pair, scratch)) {
      found = k;
      break;
    }
  }
  s.shell.progress_end();
  if (stopped) {
    s.shell.status(format("Find stopped at record %06llu: no record before it matches \"%s\"",
                          static_cast<unsigned long long>(stopped_at), shown.c_str()));
    return false;
  }
  if (!found) {
    s.shell.status(format("Find: no record of %s matches \"%s\" (%lld records searched)",
                          f.file_name.c_str(), shown.c_str(), static_cast<long long>(n)));
    return false;
  }
  const std::uint64_t record = r.at(*found);
  if (!go_to_record(s, static_cast<long long>(record))) return false;
  s.shell.status(format("Found \"%s\" at record %06llu%s", shown.c_str(),
                        static_cast<unsigned long long>(record), wrap_note(r, *found)));
  return true;
}

}  // namespace

std::optional<FindQuery> parse_find_query(const std::string& query, std::string& error) {
  FindQuery q;
  const std::string text = lower(trimmed(query));
  q.text = text;
  std::optional<std::string> value = after_word(text, "stream id");
  if (!value) value = after_word(text, "stream");
  if (!value) value = after_word(text, "id");
  if (value) {
    std::string v = *value;
    if (!v.empty() && (v[0] == '=' || v[0] == ':')) v = trimmed(v.substr(1));
    if (v.size() > 2 && v[0] == '0' && v[1] == 'x') v = v.substr(2);
    char* end = nullptr;
    const unsigned long id = v.empty() ? 0 : std::strtoul(v.c_str(), &end, 16);
    // ffprobe names a stream of its own 0x100 + its id (0x1e0).
    const bool ok = !v.empty() && v.size() <= 3 &&
                    std::isxdigit(static_cast<unsigned char>(v[0])) && *end == '\0' &&
                    (id <= 0xFF || (id >> 8) == 1);
    if (!ok) {
      error = "Find: a stream id is a hexadecimal number such as 0xE0, 0x80 or 20, not '" + v + "'";
      return std::nullopt;
    }
    q.kind = FindQuery::Kind::stream_id;
    q.stream_id = static_cast<std::uint8_t>(id & 0xFF);
    return q;
  }
  std::string kind_name = text;
  if (auto rest = after_word(text, "kind")) kind_name = *rest;
  if (const std::uint16_t kinds = kinds_named(kind_name)) {
    q.kind = FindQuery::Kind::sector_kind;
    q.kinds = kinds;
    return q;
  }
  if (kind_name != text) {
    error =
        "Find: kind takes one of video, audio, ac3, dts, lpcm, mpa, sdds, navigation, "
        "subpicture, padding or illegal, not '" +
        kind_name + "'";
    return std::nullopt;
  }
  if (auto rest = after_word(text, "pts")) {
    std::string v = *rest;
    q.compare = FindQuery::Compare::equal;
    const std::pair<const char*, FindQuery::Compare> ops[] = {
        {">=", FindQuery::Compare::greater_equal}, {"<=", FindQuery::Compare::less_equal},
        {">", FindQuery::Compare::greater},        {"<", FindQuery::Compare::less},
        {"=", FindQuery::Compare::equal},          {":", FindQuery::Compare::equal}};
    for (const auto& [op, c] : ops)
      if (v.rfind(op, 0) == 0) {
        q.compare = c;
        v = trimmed(v.substr(std::string_view(op).size()));
        break;
      }
    char* end = nullptr;
    const unsigned long long pts = v.empty() ? 0 : std::strtoull(v.c_str(), &end, 10);
    if (v.empty() || !std::isdigit(static_cast<unsigned char>(v[0])) || *end != '\0' ||
        pts >= (1ULL << 33)) {
      error =
          "Find: pts takes a time stamp in 90 kHz ticks, e.g. pts 48600 or pts >= 900000, "
          "not '" +
          v + "'";
      return std::nullopt;
    }
    q.kind = FindQuery::Kind::pts;
    q.pts = pts;
    return q;
  }
  return q;
}

bool find_command(Session& s, const std::string& query, bool backward) {
  const std::string shown = trimmed(query);
  if (shown.empty()) {
    s.shell.status("Find: type what to find first (Ctrl+F)");
    return false;
  }
  if (!records_view(s)) {
    FindQuery q;
    q.text = lower(shown);
    return find_in_lines(s, q, shown, backward);
  }
  std::string error;
  const std::optional<FindQuery> q = parse_find_query(shown, error);
  if (!q) {
    s.shell.status(error);
    return false;
  }
  return find_record(s, *q, shown, backward);
}

}  // namespace quillon
