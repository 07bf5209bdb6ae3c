#pragma once
// Discs made by tools/make-sample-disc with the given options, built once per
// build tree and shared by every test process (ctest runs each test alone).
#include <string>

namespace quillon::test {

struct BuiltDisc {
  std::string dir;    // holds VIDEO_TS/ and disc-facts.txt
  std::string error;  // empty when the disc is there
};

// option is e.g. "--lpcm" or "--ntsc --lpcm"; the empty option is the committed sample.
BuiltDisc built_disc(const std::string& option);

}  // namespace quillon::test
