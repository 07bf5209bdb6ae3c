#include "ifo/vob_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/file.h"
#include "platform/profile_file.h"

namespace quillon {

namespace fs = std::filesystem;

std::string object_directory(const std::string& object_path) {
  if (object_path.find('/') == std::string::npos) return ".";
  std::string dir = path_directory(object_path);
  return dir.empty() ? "/" : dir;
}

std::string vob_directory(const std::string& vob_dir, const std::string& object_path) {
  return vob_dir.empty() ? object_directory(object_path) : vob_dir;
}

std::string vob_name_as_disc(const std::string& object_path, const std::string& name) {
  const std::string own = path_file_name(object_path);
  const bool lower =
      std::any_of(own.begin(), own.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }) &&
      std::none_of(own.begin(), own.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; });
  return lower ? to_lower(name) : name;
}

namespace {

bool is_regular(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

namespace {

// Any entry of the directory: a file, a directory, a FIFO, a link, dangling or not.
bool is_entry(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::optional<std::string> find_nocase(const std::string& dir, const std::string& name,
                                       bool (*accept)(const fs::path&)) {
  fs::path exact = fs::path(dir) / name;
  if (accept(exact)) return exact.string();
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  std::optional<std::string> best_name;
  for (; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (!iequals(entry, name) || !accept(it->path())) continue;
    if (!best_name || entry < *best_name) best_name = entry;
  }
  if (!best_name) return std::nullopt;
  return (fs::path(dir) / *best_name).string();
}

}  // namespace

std::optional<std::string> find_file_nocase(const std::string& dir, const std::string& name) {
  return find_nocase(dir, name, is_regular);
}

std::optional<std::string> find_entry_nocase(const std::string& dir, const std::string& name) {
  return find_nocase(dir, name, is_entry);
}

bool is_regular_file(const std::string& path) {
  return is_regular(path);
}

}  // namespace quillon
