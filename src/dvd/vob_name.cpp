#include "dvd/vob_name.h"

#include "platform/profile_file.h"

namespace quillon {

std::optional<VobName> parse_vob_name(std::string_view name) {
  if (iequals(name, "VIDEO_TS.VOB")) return VobName{};
  auto digit = [&](std::size_t i) { return name[i] >= '0' && name[i] <= '9'; };
  if (name.size() != 12 || !iequals(name.substr(0, 4), "VTS_") || !digit(4) || !digit(5) ||
      name[6] != '_' || !digit(7) || !iequals(name.substr(8), ".VOB"))
    return std::nullopt;
  return VobName{(name[4] - '0') * 10 + (name[5] - '0'), name[7] - '0'};
}

}  // namespace quillon
