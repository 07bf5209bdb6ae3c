#pragma once
// The text of an 8-byte DVD-Video navigation command, as program chains,
// button entries and the disc overview append it behind the command's hex
// digits: one leading blank, then what the command does, in words.
#include <cstdint>
#include <span>
#include <string>

namespace quillon {

using NavCommand = std::span<const std::uint8_t, 8>;

// Every bit pattern gives a text. A pattern outside the command set (a
// reserved operation, a register that does not exist, or a bit set that the
// command's form does not use) is said to be reserved, with the eight bytes,
// instead of being read as some other command.
std::string describe_nav_command(NavCommand cmd);

// "g3", or "s8 [highlighted button]"; an empty string for a register code
// that names no register (the general registers are 0x00-0x0f, the system
// registers 0x80-0x97).
std::string nav_register_text(std::uint8_t code);

}  // namespace quillon
