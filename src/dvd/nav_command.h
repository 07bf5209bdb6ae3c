#pragma once
// The text of an 8-byte DVD-Video navigation command, as program chains and
// button entries append it behind the command's hex digits.
#include <cstdint>
#include <span>
#include <string>

namespace quillon {

using NavCommand = std::span<const std::uint8_t, 8>;

std::string describe_nav_command(NavCommand cmd);

}  // namespace quillon
