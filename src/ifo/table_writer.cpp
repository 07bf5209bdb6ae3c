#include "ifo/table_writer.h"

#include <array>

#include "ifo/values.h"

namespace quillon {

bool pad_to_sector(File& out) {
  static constexpr std::array<std::uint8_t, kSectorSize> kZeros{};
  std::uint64_t rest = out.tell() % kSectorSize;
  if (rest == 0) return true;
  return out.write(Bytes(kZeros.data(), kSectorSize - rest));
}

bool write_table(File& out, Bytes table) {
  if (table.empty()) return true;
  if (!out.write(table)) return false;
  return pad_to_sector(out);
}

}  // namespace quillon
