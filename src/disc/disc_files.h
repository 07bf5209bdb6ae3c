#pragma once
// The files of one VIDEO_TS folder, found without regard to case, and the VOB
// files of a domain read as one sector space.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/disc_image.h"
#include "platform/file.h"

namespace quillon {

// One file of a disc, open for positioned reads.
class DiscFile {
 public:
  virtual ~DiscFile() = default;
  virtual const ByteSource& bytes() const = 0;
  // The file on disk the bytes come from (the image, for a file inside one), so
  // an output can be kept from it; null for bytes in memory.
  virtual const File* container() const { return nullptr; }
};

// Where a disc's files come from: a folder on disk, or bytes in memory.
class DiscFiles {
 public:
  virtual ~DiscFiles() = default;
  // The folder the overview names.
  virtual std::string where() const = 0;
  // The file of that name (any case), or null when there is none or it cannot be opened.
  virtual std::unique_ptr<DiscFile> open(const std::string& name) const = 0;
  // Whether a file of that name (any case) is there, opened or not.
  virtual bool has(const std::string& name) const = 0;
  // Why a file that is there could not be opened (a disc image cut short, or
  // whose directory points outside it); empty when none failed so.
  virtual std::string damage() const { return {}; }
};

// VIDEO_TS.IFO or .BUP, or a title set's VTS_nn_0.IFO or .BUP, in any case:
// what makes a folder a disc, whole or a partial copy.
bool is_disc_ifo_name(const std::string& name);

class DiscFolder final : public DiscFiles {
 public:
  // PATH is a VIDEO_TS folder, the folder holding one, or a file inside one.
  // Empty, with the reason in error, when no IFO or backup of the video manager
  // or of a title set is found there.
  static std::optional<DiscFolder> find(const std::string& path, std::string& error);

  std::string where() const override { return path_; }
  std::unique_ptr<DiscFile> open(const std::string& name) const override;
  bool has(const std::string& name) const override;

 private:
  std::string path_;
  std::map<std::string, std::string> names_;  // upper-case name -> name on disk
};

// The VIDEO_TS folder of a disc image (an image file or a block device).
class DiscInImage final : public DiscFiles {
 public:
  // inner is a path in the image: its root, a VIDEO_TS folder, the folder
  // holding one, or a file in one. Empty, with the reason in error, when the
  // image can not be read or holds no IFO or backup (as DiscFolder) there.
  static std::unique_ptr<DiscInImage> find(const std::string& image, const std::string& inner,
                                           std::string& error);

  // IMAGE/VIDEO_TS, as a path through the image names it.
  std::string where() const override;
  std::unique_ptr<DiscFile> open(const std::string& name) const override;
  bool has(const std::string& name) const override;
  std::string damage() const override { return damage_; }

 private:
  std::shared_ptr<DiscImage> image_;
  mutable std::string damage_;                // the first such failure
  std::string folder_;                        // in the image, as the image spells it
  std::map<std::string, std::string> names_;  // upper-case name -> path in the image
};

// The disc at path: a VIDEO_TS folder, its parent or a file in it; a disc
// image or a block device holding one; or a path through an image
// (movie.iso/VIDEO_TS). Null, with the reason in error, when there is none.
std::unique_ptr<DiscFiles> find_disc(const std::string& path, std::string& error);

// Files held in memory by name, e.g. for fuzzing; the bytes are not owned.
class DiscInMemory final : public DiscFiles {
 public:
  void add(const std::string& name, std::span<const std::uint8_t> bytes);
  std::string where() const override { return "(memory)"; }
  std::unique_ptr<DiscFile> open(const std::string& name) const override;
  bool has(const std::string& name) const override;

 private:
  std::map<std::string, std::span<const std::uint8_t>> files_;  // upper-case name
};

// Consecutive VOB files read as one sector space (VTS_nn_1.VOB ... VTS_nn_9.VOB).
class VobSpace {
 public:
  void add(std::unique_ptr<DiscFile> file);
  bool empty() const { return parts_.empty(); }
  std::uint64_t sectors() const { return sectors_; }
  // Reads sector n; false when it lies beyond the files or cannot be read whole.
  bool read_sector(std::uint64_t n, std::span<std::uint8_t, 2048> out) const;
  // Reads whole sectors from first into out (a multiple of 2048 bytes), across
  // the files; how many were read, fewer at the end or where a file can not be read.
  std::size_t read_sectors(std::uint64_t first, std::span<std::uint8_t> out) const;
  // Where sectors first to first + count - 1 lie: one run per file they touch,
  // in order, cut at the end of the space.
  struct Run {
    std::size_t part = 0;
    std::uint64_t offset = 0;  // bytes into the file
    std::uint64_t length = 0;  // bytes
  };
  std::vector<Run> runs(std::uint64_t first, std::uint64_t count) const;
  std::size_t parts() const { return parts_.size(); }
  const DiscFile& part(std::size_t i) const { return *parts_[i].file; }
  // The file after the last part that is there but could not be opened
  // (a directory, no permission); empty when the parts end where the files do.
  std::string unopened;

 private:
  struct Part {
    std::unique_ptr<DiscFile> file;
    std::uint64_t first = 0;  // first sector of the part in the space
    std::uint64_t count = 0;
  };
  std::vector<Part> parts_;
  std::uint64_t sectors_ = 0;
};

}  // namespace quillon
