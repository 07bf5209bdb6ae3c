#include "platform/input_file.h"

#include <cerrno>
#include <cstring>

#include "platform/format.h"

namespace quillon {

std::unique_ptr<ImageFile> open_in_image(const DiscImage& image, const std::string& inner,
                                         std::string& error) {
  const std::string shown = image.path() + "/" + inner;
  bool folder = false;
  auto found = image.find(inner, folder);
  if (!found && inner.find('/') == std::string::npos)
    found = image.find("VIDEO_TS/" + inner, folder);
  if (!found) {
    error = format("Can not open %s: %s holds no %s", shown.c_str(), image.path().c_str(),
                   inner.c_str());
    return nullptr;
  }
  if (folder) {
    error = format("Can not open %s: it is a folder in the image, not a file", shown.c_str());
    return nullptr;
  }
  return image.open_file(*found, error);
}

InputFile InputFile::open(const std::string& path, std::string& error) {
  error.clear();
  auto through = split_image_path(path);
  if (!through) {
    errno = 0;
    File f = File::open_read(path);
    // A file that is not there keeps the short message; any other failure
    // (no permission, an I/O error) says why.
    if (!f.is_open() && errno != 0 && errno != ENOENT && errno != ENOTDIR)
      error = format("Can not open %s: %s", path.c_str(), std::strerror(errno));
    return InputFile(std::move(f));
  }
  auto image = DiscImage::open(through->image, error);
  if (!image) return InputFile();
  auto file = open_in_image(*image, through->inner, error);
  if (!file) return InputFile();
  return InputFile(std::move(file));
}

void InputFile::close() {
  in_image_.reset();
  file_.close();
}

long long InputFile::read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const {
  return in_image_ ? in_image_->read_at(offset, buf) : file_.read_at(offset, buf);
}

std::uint64_t InputFile::length() const {
  return in_image_ ? in_image_->length() : file_.length();
}

}  // namespace quillon
