// Arbitrary .SUP files through the listing Open shows for them.
#include <unistd.h>

#include "decoder_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/quillon_fuzz_sup_" + std::to_string(getpid()) + ".SUP";
  if (quillon::fuzzing::run_sup_input(data, size, path) > quillon::fuzzing::kMostSupLines)
    __builtin_trap();
  return 0;
}
