#pragma once
// The files of one VIDEO_TS folder, found without regard to case, and the VOB
// files of a domain read as one sector space.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"

namespace quillon {

class DiscFolder {
 public:
  // PATH is a VIDEO_TS folder, the folder holding one, or a file inside one.
  // Empty, with the reason in error, when no VIDEO_TS.IFO or .BUP is found there.
  static std::optional<DiscFolder> find(const std::string& path, std::string& error);

  const std::string& path() const { return path_; }
  // The full path of NAME (any case) in the folder, or empty when there is none.
  std::string file(const std::string& name) const;

 private:
  std::string path_;
  std::map<std::string, std::string> names_;  // upper-case name -> name on disk
};

// Consecutive VOB files read as one sector space (VTS_nn_1.VOB ... VTS_nn_9.VOB).
class VobSpace {
 public:
  void add(const std::string& path);
  bool empty() const { return parts_.empty(); }
  std::uint64_t sectors() const { return sectors_; }
  const std::vector<std::string>& paths() const { return paths_; }
  // Reads sector n; false when it lies beyond the files or cannot be read whole.
  bool read_sector(std::uint64_t n, std::span<std::uint8_t, 2048> out) const;

 private:
  struct Part {
    File file;
    std::uint64_t first = 0;  // first sector of the part in the space
    std::uint64_t count = 0;
  };
  std::vector<Part> parts_;
  std::vector<std::string> paths_;
  std::uint64_t sectors_ = 0;
};

}  // namespace quillon
