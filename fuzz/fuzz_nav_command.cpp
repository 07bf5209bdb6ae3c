// Every 8-byte pattern must describe to some text without touching other memory.
#include <cstdint>
#include <cstring>

#include "dvd/nav_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t cmd[8] = {};
  std::memcpy(cmd, data, size < 8 ? size : 8);
  std::string text = quillon::describe_nav_command(quillon::NavCommand(cmd, 8));
  if (text.empty()) __builtin_trap();
  return 0;
}
