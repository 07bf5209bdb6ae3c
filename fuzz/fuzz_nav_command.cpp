// Every 8-byte pattern must describe to one line of text, behind one blank,
// without touching other memory.
#include <cstdint>
#include <cstring>

#include "dvd/nav_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t cmd[8] = {};
  std::memcpy(cmd, data, size < 8 ? size : 8);
  std::string text = quillon::describe_nav_command(quillon::NavCommand(cmd, 8));
  if (text.size() < 2 || text[0] != ' ' || text[1] == ' ') __builtin_trap();
  if (text.find('\n') != std::string::npos) __builtin_trap();
  return 0;
}
