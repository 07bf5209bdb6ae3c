#include "platform/disc_image.h"

#include <sys/stat.h>
#include <udfread/blockinput.h>
#include <udfread/udfread.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/format.h"
#include "platform/profile_file.h"

namespace quillon {

namespace {

constexpr std::uint64_t kBlock = UDF_BLOCK_SIZE;

udfread* volume(void* udf) {
  return static_cast<udfread*>(udf);
}

UDFFILE* udf_file(void* handle) {
  return static_cast<UDFFILE*>(handle);
}

enum class Recognised { udf, not_udf, cut_short };

// Whether the volume recognition sequence (from sector 16) names a UDF volume,
// and the image is long enough to hold its anchor (sector 256). Looked at
// before the library, which says nothing a person could act on.
Recognised recognise(const ByteSource& f, std::uint64_t length) {
  std::array<std::uint8_t, kBlock> sector{};
  bool nsr = false;
  for (std::uint64_t lba = 16; lba < 16 + 64 && !nsr; ++lba) {
    if (f.read_at(lba * kBlock, sector) != static_cast<long long>(kBlock)) break;
    std::string_view id(reinterpret_cast<const char*>(sector.data()) + 1, 5);
    nsr = id == "NSR02" || id == "NSR03";
    // Anything else ends the sequence.
    if (!nsr && id != "CD001" && id != "BEA01" && id != "TEA01" && id != "BOOT2" && id != "CDW02")
      break;
  }
  if (!nsr) return Recognised::not_udf;
  return length < 257 * kBlock ? Recognised::cut_short : Recognised::udf;
}

}  // namespace

// The library reads the image through us: positioned reads of our own File,
// never past the image's end.
struct DiscImage::Input {
  udfread_block_input base{};  // first, so the library's pointer is one to this
  const ByteSource* source = nullptr;
  std::uint32_t blocks = 0;

  static int read(udfread_block_input* in, std::uint32_t lba, void* buf, std::uint32_t nblocks,
                  int) {
    const Input* self = reinterpret_cast<const Input*>(in);
    if (lba >= self->blocks) return -1;
    // A read of a few blocks at most in practice; bounded so the count fits the int returned.
    std::uint32_t n = std::min({nblocks, self->blocks - lba, std::uint32_t{1} << 16});
    long long got = self->source->read_at(
        std::uint64_t{lba} * kBlock,
        std::span<std::uint8_t>(static_cast<std::uint8_t*>(buf), std::size_t{n} * kBlock));
    if (got < 0) return -1;
    return static_cast<int>(static_cast<std::uint64_t>(got) / kBlock);
  }
  static std::uint32_t size(udfread_block_input* in) {
    return reinterpret_cast<const Input*>(in)->blocks;
  }
};

std::shared_ptr<DiscImage> DiscImage::open(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = format("Can not open %s: %s", path.c_str(), std::strerror(errno));
    return nullptr;
  }
  if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
    error = format("%s is neither a disc image file nor a block device", path.c_str());
    return nullptr;
  }
  std::shared_ptr<DiscImage> image(new DiscImage);
  image->path_ = path;
  image->file_ = File::open_read(path);
  if (!image->file_.is_open()) {
    error = format("Can not open %s: %s", path.c_str(), std::strerror(errno));
    return nullptr;
  }
  image->source_ = &image->file_;
  image->length_ = image->file_.length();
  if (!image->start(error)) return nullptr;
  return image;
}

std::shared_ptr<DiscImage> DiscImage::open_memory(std::span<const std::uint8_t> bytes,
                                                  const std::string& name, std::string& error) {
  std::shared_ptr<DiscImage> image(new DiscImage);
  image->path_ = name;
  image->memory_ = MemorySource(bytes);
  image->source_ = &image->memory_;
  image->length_ = bytes.size();
  if (!image->start(error)) return nullptr;
  return image;
}

bool DiscImage::start(std::string& error) {
  const char* path = path_.c_str();
  switch (recognise(*source_, length_)) {
    case Recognised::udf:
      break;
    case Recognised::not_udf:
      error = format(
          "%s is not a UDF disc image: it holds no UDF file system (a DVD-Video image "
          "carries one; an image of ISO 9660 alone does not)",
          path);
      return false;
    case Recognised::cut_short:
      error = format("%s is cut short: it ends at byte %llu, before the UDF anchor at sector 256",
                     path, static_cast<unsigned long long>(length_));
      return false;
  }
  input_ = std::make_unique<Input>();
  Input& in = *input_;
  in.base.read = &Input::read;
  in.base.size = &Input::size;
  in.source = source_;
  in.blocks = static_cast<std::uint32_t>(std::min<std::uint64_t>(length_ / kBlock, UINT32_MAX));
  udfread* udf = udfread_init();
  if (!udf) {
    error = format("Can not read %s: out of memory", path);
    return false;
  }
  if (udfread_open_input(udf, &in.base) < 0) {
    udfread_close(udf);
    error = format(
        "%s is not a UDF disc image that can be read: its UDF file system is damaged "
        "or the image is cut short",
        path);
    return false;
  }
  udf_ = udf;
  return true;
}

DiscImage::~DiscImage() {
  if (udf_) udfread_close(volume(udf_));
}

std::vector<ImageEntry> DiscImage::list(const std::string& folder) const {
  std::vector<ImageEntry> entries;
  std::lock_guard<std::mutex> lock(mutex_);
  UDFDIR* dir = udfread_opendir(volume(udf_), ("/" + folder).c_str());
  if (!dir) return entries;
  udfread_dirent entry{};
  while (entries.size() < kMaxEntries && udfread_readdir(dir, &entry)) {
    if (!entry.d_name) continue;
    std::string name = entry.d_name;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
      continue;
    entries.push_back({std::move(name), entry.d_type == UDF_DT_DIR});
  }
  udfread_closedir(dir);
  return entries;
}

std::optional<std::string> DiscImage::find(const std::string& path, bool& folder) const {
  std::string found;
  folder = true;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(at, slash - at);
    at = slash + 1;
    if (part.empty() || part == ".") continue;
    if (!folder) return std::nullopt;  // a file has nothing inside it
    std::vector<ImageEntry> entries = list(found);
    auto match = std::find_if(entries.begin(), entries.end(),
                              [&](const ImageEntry& e) { return e.name == part; });
    if (match == entries.end())
      match = std::find_if(entries.begin(), entries.end(),
                           [&](const ImageEntry& e) { return iequals(e.name, part); });
    if (match == entries.end()) return std::nullopt;
    found = found.empty() ? match->name : found + "/" + match->name;
    folder = match->folder;
  }
  return found;
}

std::unique_ptr<ImageFile> DiscImage::open_file(const std::string& path, std::string& error) const {
  const std::string shown = path_ + "/" + path;
  std::lock_guard<std::mutex> lock(mutex_);
  UDFFILE* fh = udfread_file_open(volume(udf_), ("/" + path).c_str());
  if (!fh) {
    error = format("Can not open %s: %s holds no such file", shown.c_str(), path_.c_str());
    return nullptr;
  }
  std::int64_t size = udfread_file_size(fh);
  if (size < 0) {
    udfread_file_close(fh);
    error = format("Can not open %s: its size can not be read", shown.c_str());
    return nullptr;
  }
  std::unique_ptr<ImageFile> f(new ImageFile);
  f->image_ = shared_from_this();
  f->length_ = static_cast<std::uint64_t>(size);
  const std::uint64_t blocks = input_->blocks;
  const std::uint64_t count = (f->length_ + kBlock - 1) / kBlock;
  auto known = places_.find(path);
  Place place;
  if (known != places_.end()) {
    place = known->second;
  } else if (count > blocks) {
    udfread_file_close(fh);
    error = format("%s is cut short or damaged: %s is larger than the whole image", path_.c_str(),
                   path.c_str());
    return nullptr;
  } else if (count > 0) {
    const std::uint32_t first = udfread_file_lba(fh, 0);
    place.contiguous = first != 0;
    place.offset = first * kBlock;
    // Every sector the file names must lie in the image; it is one run of
    // sectors when each follows the one before.
    for (std::uint64_t i = 0; i < count && first != 0; ++i) {
      const std::uint32_t lba = udfread_file_lba(fh, static_cast<std::uint32_t>(i));
      if (lba == 0 || lba >= blocks) {
        udfread_file_close(fh);
        const std::string where =
            lba == 0 ? format("its sector %llu has no place in the image",
                              static_cast<unsigned long long>(i))
                     : format("its sector %llu would be sector %u of the image, which has %llu",
                              static_cast<unsigned long long>(i), lba,
                              static_cast<unsigned long long>(blocks));
        error = format("%s is cut short or damaged: %s lies outside it (%s)", path_.c_str(),
                       path.c_str(), where.c_str());
        return nullptr;
      }
      if (lba != first + i) place.contiguous = false;
    }
  } else {
    place.contiguous = true;
  }
  places_[path] = place;
  f->offset_ = place.offset;
  if (place.contiguous)
    udfread_file_close(fh);
  else
    f->handle_ = fh;
  return f;
}

long long DiscImage::read_pieces(void* handle, std::uint64_t offset,
                                 std::span<std::uint8_t> buf) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (udfread_file_seek(udf_file(handle), static_cast<std::int64_t>(offset), UDF_SEEK_SET) < 0)
    return -1;
  std::size_t done = 0;
  while (done < buf.size()) {
    ssize_t n = udfread_file_read(udf_file(handle), buf.data() + done, buf.size() - done);
    if (n < 0) return done ? static_cast<long long>(done) : -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

void DiscImage::close_piece(void* handle) const {
  std::lock_guard<std::mutex> lock(mutex_);
  udfread_file_close(udf_file(handle));
}

ImageFile::~ImageFile() {
  if (handle_) image_->close_piece(handle_);
}

long long ImageFile::read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const {
  if (offset >= length_) return 0;
  std::span<std::uint8_t> want =
      buf.first(static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), length_ - offset)));
  if (!handle_) return image_->source_->read_at(offset_ + offset, want);
  return image_->read_pieces(handle_, offset, want);
}

std::optional<ImagePath> split_image_path(const std::string& path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) == 0) return std::nullopt;
  std::size_t end = path.size();
  while (end > 0) {
    std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos || slash == 0) return std::nullopt;
    std::string prefix = path.substr(0, slash);
    if (::stat(prefix.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) return std::nullopt;
      std::size_t inner = path.find_first_not_of('/', slash);
      return ImagePath{prefix, inner == std::string::npos ? std::string() : path.substr(inner)};
    }
    end = slash;
  }
  return std::nullopt;
}

std::string image_write_refusal(const std::string& path) {
  auto through = split_image_path(path);
  if (!through) return {};
  std::string dir = path_directory(through->image);
  std::string name = path_file_name(path);
  return "it lies inside the disc image " + through->image +
         ", and nothing is ever written into an image; write outside it instead, for example " +
         (name.empty() ? "beside the image" : "to " + (dir.empty() ? "" : dir + "/") + name);
}

}  // namespace quillon
