#pragma once
// The fuzzer's disc kept in tests/data/hostile: VIDEO_TS.IFO, VTS_01_0.IFO, then the VOBs,
// cut at "\n--\n", each IFO given back the identifier the fuzzer had spoiled.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quillon::test {

// The files of the disc at path, by name, in their order.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> hostile_disc_files(
    const std::string& path);

}  // namespace quillon::test
