#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace quillon {

struct IfoState {
  // The management tables: VMGI_MAT with the first-play chain behind it, and one VTSI_MAT sector.
  std::array<std::uint8_t, 2292> vmgi_mat{};
  std::array<std::uint8_t, 2048> vtsi_mat{};
  std::string list_file_path;
  std::string object_file_path;
};

}  // namespace quillon
