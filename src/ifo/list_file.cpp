#include "ifo/list_file.h"

#include <cstdarg>

#include "platform/format.h"

namespace quillon {

void start_list_file(Session& s, const std::string& path) {
  s.ifo.list_file_path = path;
  s.ifo.list_file.clear();
}

bool load_list_file(Session& s, const std::string& path) {
  s.ifo.list_file_path = path;
  return s.ifo.list_file.load(path);
}

OutputResult save_list_file(Session& s) {
  OutputPolicy policy;
  // The IFO being disassembled is read, never written; a list file is text,
  // so "-" prints it.
  policy.add_input(s.app.file.handle, s.app.file.path);
  policy.standard_output = true;
  return s.ifo.list_file.save(s.ifo.list_file_path, policy);
}

void put_value(Session& s, std::string_view section, std::string_view key, std::string_view value) {
  s.ifo.list_file.set(section, key, value);
}

void put_valuef(Session& s, std::string_view section, std::string_view key, const char* fmt, ...) {
  std::va_list args;
  va_start(args, fmt);
  std::string value = vformat(fmt, args);
  va_end(args);
  s.ifo.list_file.set(section, key, value);
}

std::optional<std::string> lookup_value(const ProfileFile& list, std::string_view section,
                                        std::string_view key) {
  std::string v = list.get(section, key, kMissingMarker);
  if (!v.empty() && v[0] == kMissingMarker[0]) return std::nullopt;
  return v;
}

std::optional<std::string> lookup_value(const Session& s, std::string_view section,
                                        std::string_view key) {
  return lookup_value(s.ifo.list_file, section, key);
}

void report_missing(Session& s, std::string_view key, std::string_view caption) {
  s.shell.message_box(std::string(key), std::string(caption), MessageType::ok);
}

std::optional<std::string> lookup_or_report(Session& s, std::string_view section,
                                            std::string_view key, std::string_view caption) {
  auto v = lookup_value(s, section, key);
  if (!v) report_missing(s, key, caption);
  return v;
}

}  // namespace quillon
