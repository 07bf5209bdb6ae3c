#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/profile_file.h"
#include "session/pgc_assembly.h"

namespace quillon {

struct IfoState {
  // The management tables: VMGI_MAT with the first-play chain behind it, and one VTSI_MAT sector.
  std::array<std::uint8_t, 2292> vmgi_mat{};
  std::array<std::uint8_t, 2048> vtsi_mat{};
  std::string list_file_path;
  std::string object_file_path;
  // The list file of the command in hand, in memory (ifo/list_file.h).
  ProfileFile list_file;
  // The program chain under assembly (ifo/chains/pgc.h).
  PgcAssembly pgc_assembly;
};

}  // namespace quillon
