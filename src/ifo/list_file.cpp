#include "ifo/list_file.h"

#include <cstdarg>

#include "platform/format.h"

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
  std::va_list args;
  va_start(args, fmt);
  std::string value = vformat(fmt, args);
  va_end(args);
  c.ifo.list_file.set(section, key, value);
}

std::optional<std::string> lookup_value(const ProfileFile& list, std::string_view section,
                                        std::string_view key) {
  std::string v = list.get(section, key, kMissingMarker);
  if (!v.empty() && v[0] == kMissingMarker[0]) return std::nullopt;
  return v;
}

std::optional<std::string> lookup_value(const IfoContext& c, std::string_view section,
                                        std::string_view key) {
  return lookup_value(c.ifo.list_file, section, key);
}

void report_missing(IfoContext& c, std::string_view key, std::string_view caption) {
  c.shell.message_box(std::string(key), std::string(caption), MessageType::ok);
}

std::optional<std::string> lookup_or_report(IfoContext& c, std::string_view section,
                                            std::string_view key, std::string_view caption) {
  auto v = lookup_value(c, section, key);
  if (!v) report_missing(c, key, caption);
  return v;
}

void report_bad_value(IfoContext& c, std::string_view section, std::string_view key,
                      std::string_view value) {
  c.shell.message_box(
      format("In [%.*s] the value %.*s of %.*s is not a number", static_cast<int>(section.size()),
             section.data(), static_cast<int>(value.size()), value.data(),
             static_cast<int>(key.size()), key.data()),
      "Syntax error!", MessageType::ok);
}

}  // namespace quillon
