#include "disc/disc_files.h"

#include <filesystem>
#include <system_error>

#include "platform/profile_file.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> names_in(const fs::path& dir) {
  std::map<std::string, std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.emplace(to_upper(it->path().filename().string()), it->path().filename().string());
  return names;
}

bool has_vmg(const std::map<std::string, std::string>& names) {
  return names.count("VIDEO_TS.IFO") || names.count("VIDEO_TS.BUP");
}

}  // namespace

std::optional<DiscFolder> DiscFolder::find(const std::string& path, std::string& error) {
  std::error_code ec;
  fs::path p(path);
  // A file named in another case than on disk still names its folder.
  bool other_case = !fs::exists(p, ec) && p.has_parent_path() &&
                    names_in(p.parent_path()).count(to_upper(p.filename().string())) != 0;
  if (!fs::exists(p, ec) && !other_case) {
    error = "Can not open " + path;
    return std::nullopt;
  }
  if (!fs::is_directory(p, ec)) p = p.parent_path();
  if (p.empty()) p = ".";
  auto names = names_in(p);
  if (!has_vmg(names)) {
    auto sub = names.find("VIDEO_TS");
    if (sub != names.end() && fs::is_directory(p / sub->second, ec)) {
      p /= sub->second;
      names = names_in(p);
    }
  }
  if (!has_vmg(names)) {
    error = "No VIDEO_TS.IFO in " + p.string();
    return std::nullopt;
  }
  DiscFolder d;
  d.path_ = p.string();
  d.names_ = std::move(names);
  return d;
}

namespace {

class OpenFile final : public DiscFile {
 public:
  explicit OpenFile(File f) : file_(std::move(f)) {}
  const ByteSource& bytes() const override { return file_; }

 private:
  File file_;
};

class MemoryFile final : public DiscFile {
 public:
  explicit MemoryFile(std::span<const std::uint8_t> b) : source_(b) {}
  const ByteSource& bytes() const override { return source_; }

 private:
  MemorySource source_;
};

}  // namespace

std::unique_ptr<DiscFile> DiscFolder::open(const std::string& name) const {
  auto it = names_.find(to_upper(name));
  if (it == names_.end()) return nullptr;
  std::string path = (fs::path(path_) / it->second).string();
  // Only regular files: a FIFO or a device named like a VOB would never answer.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return nullptr;
  File f = File::open_read(path);
  if (!f.is_open()) return nullptr;
  return std::make_unique<OpenFile>(std::move(f));
}

void DiscInMemory::add(const std::string& name, std::span<const std::uint8_t> bytes) {
  files_[to_upper(name)] = bytes;
}

std::unique_ptr<DiscFile> DiscInMemory::open(const std::string& name) const {
  auto it = files_.find(to_upper(name));
  if (it == files_.end()) return nullptr;
  return std::make_unique<MemoryFile>(it->second);
}

void VobSpace::add(std::unique_ptr<DiscFile> file) {
  if (!file) return;
  Part part;
  part.count = file->bytes().length() / 2048;
  part.first = sectors_;
  part.file = std::move(file);
  sectors_ += part.count;
  parts_.push_back(std::move(part));
}

bool VobSpace::read_sector(std::uint64_t n, std::span<std::uint8_t, 2048> out) const {
  for (const Part& p : parts_) {
    if (n < p.first || n >= p.first + p.count) continue;
    return p.file->bytes().read_at((n - p.first) * 2048, out) == 2048;
  }
  return false;
}

}  // namespace quillon
