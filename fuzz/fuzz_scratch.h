#pragma once
// A scratch directory for the fuzz targets that need real files, made once per run.
#include <stdlib.h>

#include <string>

namespace quillon::fuzz {

inline const std::string& scratch_dir() {
  static const std::string dir = [] {
    char pattern[] = "/tmp/quillon-fuzz-XXXXXX";
    const char* d = ::mkdtemp(pattern);
    return std::string(d ? d : "/tmp");
  }();
  return dir;
}

}  // namespace quillon::fuzz
