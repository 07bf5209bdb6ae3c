#include "ifo/list_file.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "platform/format.h"
#include "platform/numbers.h"
#include "platform/short_text.h"

namespace quillon {

void start_list_file(IfoContext& c, const std::string& path) {
  c.ifo.list_file_path = path;
  c.ifo.list_file.clear();
}

bool load_list_file(IfoContext& c, const std::string& path) {
  c.ifo.list_file_path = path;
  return c.ifo.list_file.load(path);
}

OutputResult save_list_file(IfoContext& c, const OutputPolicy& policy) {
  return c.ifo.list_file.save(c.ifo.list_file_path, policy);
}

void put_value(IfoContext& c, std::string_view section, std::string_view key,
               std::string_view value) {
  c.ifo.list_file.set(section, key, value);
}

void add_value(IfoContext& c, std::string_view section, std::string_view key,
               std::string_view value) {
  c.ifo.list_file.add(section, key, value);
}

void put_valuef(IfoContext& c, std::string_view section, std::string_view key, const char* fmt,
                ...) {
  // Most values are short: formatted on the stack, the long ones again in full.
  char small[256];
  std::va_list args;
  va_start(args, fmt);
  std::va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, fmt, args);
  va_end(args);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof small)
    c.ifo.list_file.set(section, key, std::string_view(small, static_cast<std::size_t>(n)));
  else
    c.ifo.list_file.set(section, key, vformat(fmt, again));
  va_end(again);
}

void put_decimal(IfoContext& c, std::string_view section, std::string_view key,
                 std::int64_t value) {
  ShortText text;
  c.ifo.list_file.set(section, key, text.decimal(value));
}

void SectionWriter::put(std::string_view key, std::string_view value) {
  // The section is made at its first key, where set() would make it.
  if (number_ == kNotYet) number_ = c_.ifo.list_file.section_for(name_);
  c_.ifo.list_file.set_in(number_, key, value);
}

void SectionWriter::put_decimal(std::string_view key, std::int64_t value) {
  ShortText text;
  put(key, text.decimal(value));
}

std::optional<std::string_view> lookup_view(const ProfileFile& list, std::string_view section,
                                            std::string_view key) {
  std::optional<std::string_view> v = list.find(section, key);
  // A value that begins with the marker is missing too.
  if (v && v->starts_with(kMissingMarker)) v.reset();
  return v;
}

std::optional<std::string> lookup_value(const ProfileFile& list, std::string_view section,
                                        std::string_view key) {
  if (auto v = lookup_view(list, section, key)) return std::string(*v);
  return std::nullopt;
}

std::optional<std::string> lookup_value(const IfoContext& c, std::string_view section,
                                        std::string_view key) {
  return lookup_value(c.ifo.list_file, section, key);
}

std::string section_place(std::string_view section) {
  std::string place = "[";
  place += section;
  place += ']';
  auto number = [&](std::size_t at) {
    return static_cast<int>(parse_decimal(section.substr(at, 2)));
  };
  auto digits = [&](std::size_t at) {
    return section.size() >= at + 2 && std::isdigit(static_cast<unsigned char>(section[at])) &&
           std::isdigit(static_cast<unsigned char>(section[at + 1]));
  };
  // The chains' sections: the one caption of every chain's reports says
  // "vts_pgcit", so the text says which chain it is.
  if (iequals(section, "fp_pgci")) return place + ", the first-play chain";
  if (section.size() == 11 && istarts_with(section, "vts_pgcit") && digits(9))
    return place + format(", title chain %d", number(9));
  if (section.size() == 12 &&
      (istarts_with(section, "vmgm_lu") || istarts_with(section, "vtsm_lu")) && digits(7) &&
      section[9] == '_' && digits(10))
    return place + format(", menu chain %d of language unit %d", number(10), number(7));
  return place;
}

void report_missing(IfoContext& c, std::string_view section, std::string_view key,
                    std::string_view caption) {
  // One for every key a list file lacks: put together without a format.
  std::string text(key);
  text += " in ";
  text += section_place(section);
  c.shell.message_box(text, std::string(caption), MessageType::ok);
}

std::optional<std::string> lookup_or_report(IfoContext& c, std::string_view section,
                                            std::string_view key, std::string_view caption) {
  auto v = lookup_value(c, section, key);
  if (!v) report_missing(c, section, key, caption);
  return v;
}

std::optional<std::string_view> lookup_view(const IfoContext& c, std::string_view section,
                                            std::string_view key) {
  return lookup_view(c.ifo.list_file, section, key);
}

std::optional<std::string_view> lookup_view_or_report(IfoContext& c, std::string_view section,
                                                      std::string_view key,
                                                      std::string_view caption) {
  std::optional<std::string_view> v = lookup_view(c, section, key);
  if (!v) report_missing(c, section, key, caption);
  return v;
}

std::size_t report_keys_after_gap(IfoContext& c, std::string_view section, std::string_view head,
                                  std::string_view tail, std::size_t last,
                                  std::string_view missing_key) {
  std::size_t left = 0;
  std::string first;
  const ProfileFile& list = c.ifo.list_file;
  const std::size_t n = list.section_number(section);
  for (std::size_t i = 0; n < list.section_count() && i < list.entry_count(n); ++i) {
    const std::string_view k = list.key_at(n, i);
    if (k.size() <= head.size() + tail.size() || !istarts_with(k, head) || !iends_with(k, tail))
      continue;
    std::string_view digits = k.substr(head.size(), k.size() - head.size() - tail.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
      continue;
    if (static_cast<std::size_t>(parse_decimal(digits)) <= last) continue;
    if (left++ == 0) first = k;
  }
  if (left)
    c.shell.message_box(format("In [%.*s] the list ends where %.*s is missing; %zu key%s of the "
                               "list after it, from %s on, %s left out",
                               static_cast<int>(section.size()), section.data(),
                               static_cast<int>(missing_key.size()), missing_key.data(), left,
                               left == 1 ? "" : "s", first.c_str(), left == 1 ? "is" : "are"),
                        "Statement missing", MessageType::ok);
  return left;
}

void report_bad_value(IfoContext& c, std::string_view section, std::string_view key,
                      std::string_view value) {
  report_value_fault(c, section, key, value, "is not a number");
}

void report_value_fault(IfoContext& c, std::string_view section, std::string_view key,
                        std::string_view value, std::string_view fault) {
  c.shell.message_box(
      format("In [%.*s] the value %.*s of %.*s %.*s", static_cast<int>(section.size()),
             section.data(), static_cast<int>(value.size()), value.data(),
             static_cast<int>(key.size()), key.data(), static_cast<int>(fault.size()),
             fault.data()),
      "Syntax error!", MessageType::ok);
}

}  // namespace quillon
