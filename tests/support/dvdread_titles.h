#pragma once
// The titles of a disc as libdvdread reads them: each title's chapters walked
// through its part-of-title entries into the program chains they name, so a
// title whose chapters lie in several chains can be compared with ours.
#include <string>
#include <vector>

namespace quillon::test {

struct DvdreadChapter {
  int pgc = 0;
  int program = 0;
  int start_cell = 0;
  long length_ms = 0;  // its cells, up to the next chapter's start cell in the chain
  long start_ms = 0;
};

struct DvdreadTitle {
  int title_set = 0;
  int title_in_set = 0;
  long length_ms = 0;  // the playback times of its chains, each counted once
  int cells = 0;       // the cells of those chains
  std::vector<DvdreadChapter> chapters;
};

struct DvdreadResult {
  std::vector<DvdreadTitle> titles;
  std::string error;  // empty when the disc was read
};

// PATH is a folder holding VIDEO_TS, or VIDEO_TS itself.
DvdreadResult read_dvdread_titles(const std::string& path);

}  // namespace quillon::test
