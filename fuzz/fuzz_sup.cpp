// Arbitrary .SUP files through the listing Open shows for them, in memory.
#include "decoder_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (quillon::fuzzing::run_sup_input(data, size) > quillon::fuzzing::kMostSupLines)
    __builtin_trap();
  return 0;
}
