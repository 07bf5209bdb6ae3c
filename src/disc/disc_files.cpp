#include "disc/disc_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/format.h"
#include "platform/profile_file.h"

namespace quillon {

namespace fs = std::filesystem;

bool is_disc_ifo_name(const std::string& name) {
  std::string n = to_upper(name);
  if (n == "VIDEO_TS.IFO" || n == "VIDEO_TS.BUP") return true;
  auto digit = [&](std::size_t i) { return n[i] >= '0' && n[i] <= '9'; };
  return n.size() == 12 && n.starts_with("VTS_") && digit(4) && digit(5) &&
         (n.ends_with("_0.IFO") || n.ends_with("_0.BUP"));
}

namespace {

std::map<std::string, std::string> names_in(const fs::path& dir) {
  std::map<std::string, std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.emplace(to_upper(it->path().filename().string()), it->path().filename().string());
  return names;
}

bool has_disc_ifos(const std::map<std::string, std::string>& names) {
  for (const auto& [upper, name] : names)
    if (is_disc_ifo_name(upper)) return true;
  return false;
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
  if (!has_disc_ifos(names)) {
    auto sub = names.find("VIDEO_TS");
    if (sub != names.end() && fs::is_directory(p / sub->second, ec)) {
      p /= sub->second;
      names = names_in(p);
    }
  }
  if (!has_disc_ifos(names)) {
    error = "No VIDEO_TS.IFO or VTS_nn_0.IFO in " + p.string();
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
  const File* container() const override { return &file_; }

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

bool DiscFolder::has(const std::string& name) const {
  return names_.count(to_upper(name)) > 0;
}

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

namespace {

class FileInImage final : public DiscFile {
 public:
  explicit FileInImage(std::unique_ptr<ImageFile> f) : file_(std::move(f)) {}
  const ByteSource& bytes() const override { return *file_; }
  const File* container() const override { return &file_->image().file(); }

 private:
  std::unique_ptr<ImageFile> file_;
};

bool has_disc_ifos(const std::vector<ImageEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [](const ImageEntry& e) { return !e.folder && is_disc_ifo_name(e.name); });
}

std::string parent_in_image(const std::string& inner) {
  auto slash = inner.rfind('/');
  return slash == std::string::npos ? std::string() : inner.substr(0, slash);
}

// The name a VIDEO_TS folder holds: an IFO, its backup or a VOB.
bool is_disc_file_name(const std::string& path) {
  std::string name = to_upper(path_file_name(path));
  return name.size() > 4 &&
         (name.ends_with(".IFO") || name.ends_with(".BUP") || name.ends_with(".VOB"));
}

}  // namespace

std::unique_ptr<DiscInImage> DiscInImage::find(const std::string& image, const std::string& inner,
                                               std::string& error) {
  auto opened = DiscImage::open(image, error);
  if (!opened) return nullptr;
  bool folder = false;
  auto found = opened->find(inner, folder);
  if (!found) {
    error = format("Can not open %s/%s: %s holds no %s", image.c_str(), inner.c_str(),
                   image.c_str(), inner.c_str());
    return nullptr;
  }
  std::string at = folder ? *found : parent_in_image(*found);
  std::vector<ImageEntry> entries = opened->list(at);
  if (!has_disc_ifos(entries)) {
    bool sub_folder = false;
    auto sub = opened->find(at.empty() ? "VIDEO_TS" : at + "/VIDEO_TS", sub_folder);
    if (sub && sub_folder) {
      at = *sub;
      entries = opened->list(at);
    }
  }
  if (!has_disc_ifos(entries)) {
    error = at.empty()
                ? format("No VIDEO_TS folder in %s", image.c_str())
                : format("No VIDEO_TS.IFO or VTS_nn_0.IFO in %s/%s", image.c_str(), at.c_str());
    return nullptr;
  }
  auto disc = std::unique_ptr<DiscInImage>(new DiscInImage);
  disc->image_ = std::move(opened);
  disc->folder_ = at;
  for (const ImageEntry& e : entries)
    if (!e.folder) disc->names_.emplace(to_upper(e.name), at.empty() ? e.name : at + "/" + e.name);
  return disc;
}

std::string DiscInImage::where() const {
  return folder_.empty() ? image_->path() : image_->path() + "/" + folder_;
}

bool DiscInImage::has(const std::string& name) const {
  return names_.count(to_upper(name)) > 0;
}

std::unique_ptr<DiscFile> DiscInImage::open(const std::string& name) const {
  auto it = names_.find(to_upper(name));
  if (it == names_.end()) return nullptr;
  std::string error;
  auto file = image_->open_file(it->second, error);
  if (!file) {
    if (damage_.empty()) damage_ = error;
    return nullptr;
  }
  return std::make_unique<FileInImage>(std::move(file));
}

std::unique_ptr<DiscFiles> find_disc(const std::string& path, std::string& error) {
  if (auto through = split_image_path(path))
    return DiscInImage::find(through->image, through->inner, error);
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  if (fs::is_block_file(st)) return DiscInImage::find(path, "", error);
  // Anything else that is not a folder or a file (a FIFO, a character device)
  // would send the search to the folder it lies in.
  if (fs::exists(st) && !fs::is_regular_file(st) && !fs::is_directory(st)) {
    error = "Can not open " + path + ": it is " +
            (fs::is_fifo(st)             ? "a FIFO"
             : fs::is_character_file(st) ? "a device"
                                         : "no file") +
            ", not a disc image, a VIDEO_TS folder or a file in one";
    return nullptr;
  }
  if (fs::is_regular_file(st) && !is_disc_file_name(path)) {
    // An image of the disc, or some other file that is no disc at all.
    return DiscInImage::find(path, "", error);
  }
  auto folder = DiscFolder::find(path, error);
  if (!folder) return nullptr;
  return std::make_unique<DiscFolder>(std::move(*folder));
}

void DiscInMemory::add(const std::string& name, std::span<const std::uint8_t> bytes) {
  files_[to_upper(name)] = bytes;
}

bool DiscInMemory::has(const std::string& name) const {
  return files_.count(to_upper(name)) > 0;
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

std::size_t VobSpace::read_sectors(std::uint64_t first, std::span<std::uint8_t> out) const {
  std::size_t done = 0, want = out.size() / 2048;
  for (const Part& p : parts_) {
    std::uint64_t n = first + done;
    if (done == want) break;
    if (n < p.first || n >= p.first + p.count) continue;
    std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(want - done, p.first + p.count - n));
    long long got =
        p.file->bytes().read_at((n - p.first) * 2048, out.subspan(done * 2048, count * 2048));
    if (got < 0) break;
    done += static_cast<std::size_t>(got) / 2048;
    if (static_cast<std::size_t>(got) != count * 2048) break;
  }
  return done;
}

std::vector<VobSpace::Run> VobSpace::runs(std::uint64_t first, std::uint64_t count) const {
  std::vector<Run> out;
  for (std::size_t i = 0; i < parts_.size() && count > 0; ++i) {
    const Part& p = parts_[i];
    if (first >= p.first + p.count) continue;
    std::uint64_t from = first - p.first;
    std::uint64_t n = std::min(count, p.count - from);
    out.push_back(Run{i, from * 2048, n * 2048});
    first += n;
    count -= n;
  }
  return out;
}

}  // namespace quillon
