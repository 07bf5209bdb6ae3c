#pragma once
// The working store of the program chain assembler: one record under
// construction at a time, filled by assemble_pgc, completed by layout_pgc and
// emptied of its cell records by copy_pgc (see pgc.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillon {

struct PgcAssembly {
  static constexpr std::size_t kFixedSize = 236;
  static constexpr std::size_t kMaxCommands = 384;
  static constexpr std::size_t kMaxMapEntries = 256;
  static constexpr std::size_t kMaxCells = 256;
  static constexpr std::size_t kCellPlaybackSize = 24;
  static constexpr std::size_t kCellPositionSize = 4;

  // The fixed part, file order.
  std::array<std::uint8_t, kFixedSize> header{};
  // Pre, post and cell command counts and the end address; big-endian once assembled.
  std::array<std::uint8_t, 8> command_header{};
  std::array<std::uint8_t, 8 * kMaxCommands> commands{};
  std::uint16_t command_count = 0;  // commands actually read
  // The list file says the record has a command table (cmdt_sa not 0), even
  // one of no commands: its 8-byte header, as some authoring tools write.
  bool command_table = false;
  std::array<std::uint8_t, kMaxMapEntries> program_map{};
  std::uint16_t program_map_count = 0;  // entries read, rounded up to even
  std::vector<std::array<std::uint8_t, kCellPlaybackSize>> cell_playback;
  std::vector<std::array<std::uint8_t, kCellPositionSize>> cell_position;
};

}  // namespace quillon
