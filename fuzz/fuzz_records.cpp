// Arbitrary records through classification, the record line and a details decoder.
#include "decoder_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillon::fuzzing::run_record_input(data, size, false);
  return 0;
}
