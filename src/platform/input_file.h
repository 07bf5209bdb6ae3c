#pragma once
// The file a command reads: a file on disk, or a file inside a disc image named
// by a path through the image (movie.iso/VIDEO_TS/VTS_01_1.VOB, or
// /dev/sr0/VIDEO_TS/VTS_01_1.VOB for a disc in a drive).
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/disc_image.h"
#include "platform/file.h"

namespace quillon {

class InputFile final : public ByteSource {
 public:
  InputFile() = default;
  // A file on disk is an input as it is.
  InputFile(File file) : file_(std::move(file)) {}  // NOLINT(google-explicit-constructor)
  explicit InputFile(std::unique_ptr<ImageFile> file) : in_image_(std::move(file)) {}

  // A path through a disc image opens the file inside it (found without
  // regard to case; a bare file name is looked for in VIDEO_TS too), any other
  // path the file on disk. Closed when it can not be opened; error then holds
  // the sentence saying why for a path through an image, and is empty for a
  // file on disk (errno says why).
  static InputFile open(const std::string& path, std::string& error);

  bool is_open() const { return in_image_ || file_.is_open(); }
  void close();
  long long read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const override;
  std::uint64_t length() const override;

  // The file on disk that holds the bytes: the file itself, or the image.
  const File& container() const { return in_image_ ? in_image_->image().file() : file_; }
  // Where the bytes begin in the container.
  std::uint64_t container_offset() const { return in_image_ ? in_image_->image_offset() : 0; }
  // The image the file is read from; null for a file on disk.
  const DiscImage* image() const { return in_image_ ? &in_image_->image() : nullptr; }

 private:
  File file_;
  std::unique_ptr<ImageFile> in_image_;
};

// The file at inner in image: the path as given, or, for a bare name, the
// one in VIDEO_TS; null, with the sentence saying why in error, when there is none.
std::unique_ptr<ImageFile> open_in_image(const DiscImage& image, const std::string& inner,
                                         std::string& error);

}  // namespace quillon
