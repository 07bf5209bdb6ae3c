#pragma once
// A disc image (an image file, or a block device holding a disc) read through
// its UDF file system with libudfread. DVD-Video writes every file as one run
// of sectors, so such a file is read as that run of the image with positioned
// reads, as fast as the same file on disk; a file laid out in pieces goes
// through the library's reads. Nothing is ever written into an image.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"

namespace quillon {

class DiscImage;

// One file inside a disc image, open for positioned reads.
class ImageFile final : public ByteSource {
 public:
  ~ImageFile();
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  long long read_at(std::uint64_t offset, std::span<std::uint8_t> buf) const override;
  std::uint64_t length() const override { return length_; }
  // Where the file begins in the image, in bytes.
  std::uint64_t image_offset() const { return offset_; }
  bool contiguous() const { return handle_ == nullptr; }
  const DiscImage& image() const { return *image_; }

 private:
  friend class DiscImage;
  ImageFile() = default;
  std::shared_ptr<const DiscImage> image_;
  std::uint64_t offset_ = 0;
  std::uint64_t length_ = 0;
  void* handle_ = nullptr;  // the library's file, for a file in pieces
};

// An entry of a folder inside an image, named as the image names it.
struct ImageEntry {
  std::string name;
  bool folder = false;
};

class DiscImage : public std::enable_shared_from_this<DiscImage> {
 public:
  // Opens the image at path (an image file or a block device); null, with the
  // sentence saying why in error, when it can not be read or holds no UDF file
  // system.
  static std::shared_ptr<DiscImage> open(const std::string& path, std::string& error);
  // The same over an image held in memory (the fuzz target); name stands for its path.
  // The bytes are not copied: they must outlive the image and every file opened in it.
  static std::shared_ptr<DiscImage> open_memory(std::span<const std::uint8_t> bytes,
                                                const std::string& name, std::string& error);
  ~DiscImage();
  DiscImage(const DiscImage&) = delete;
  DiscImage& operator=(const DiscImage&) = delete;

  const std::string& path() const { return path_; }
  // The image itself: the file that holds every byte read through it (closed
  // for an image in memory).
  const File& file() const { return file_; }
  std::uint64_t length() const { return length_; }

  // The entries of a folder of the image ("" is its root, "VIDEO_TS" a folder
  // in it), at most kMaxEntries; empty when there is no such folder.
  static constexpr std::size_t kMaxEntries = 4096;
  std::vector<ImageEntry> list(const std::string& folder) const;
  // The path of an entry as the image spells it, found without regard to case
  // ("video_ts/vts_01_1.vob" finds "VIDEO_TS/VTS_01_1.VOB"); nullopt when the
  // image holds none. folder says whether it is a folder.
  std::optional<std::string> find(const std::string& path, bool& folder) const;
  // Opens the file at path (as find() spells it); null, with the sentence
  // saying why in error, when it is missing or lies outside the image.
  std::unique_ptr<ImageFile> open_file(const std::string& path, std::string& error) const;

 private:
  friend class ImageFile;
  DiscImage() = default;
  bool start(std::string& error);
  long long read_pieces(void* handle, std::uint64_t offset, std::span<std::uint8_t> buf) const;
  void close_piece(void* handle) const;

  struct Input;
  std::string path_;
  File file_;
  MemorySource memory_{std::span<const std::uint8_t>()};
  const ByteSource* source_ = nullptr;  // the file, or the bytes in memory
  std::uint64_t length_ = 0;
  std::unique_ptr<Input> input_;
  void* udf_ = nullptr;
  // The library keeps state in its volume and file handles: one caller at a time.
  mutable std::mutex mutex_;
  // Where each file opened so far lies: a run of sectors is checked once.
  struct Place {
    std::uint64_t offset = 0;
    bool contiguous = false;
  };
  mutable std::map<std::string, Place> places_;
};

// A path that runs through a disc image: IMAGE/PATH, where IMAGE is an image
// file or a block device and PATH a file or folder inside it.
struct ImagePath {
  std::string image;
  std::string inner;  // without a leading '/'; empty for the image's root
};
// The image part and the inner part of path, when path names nothing on disk
// but a leading part of it is a regular file or a block device (where a
// folder would have to be); nullopt otherwise. Also for outputs, whose target
// need not exist yet.
std::optional<ImagePath> split_image_path(const std::string& path);
// Why nothing can be written at path when it runs through a disc image, with
// the place beside the image to write to instead; empty when it does not.
std::string image_write_refusal(const std::string& path);

}  // namespace quillon
