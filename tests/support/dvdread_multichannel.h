#pragma once
// The multichannel audio entries of a title set's VTSI_MAT as libdvdread
// decodes them (its vts_mu_audio_attr), to compare with our reading.
#include <array>
#include <string>
#include <vector>

namespace quillon::test {

// One entry's flags in this order: channel 0 and 1 guide melody; channel 2
// guide vocal 1 and 2, guide melody 1 and 2; channel 3 guide vocal 1 and 2,
// guide melody A, sound effect A; channel 4 guide vocal 1 and 2, guide
// melody B, sound effect B.
using DvdreadMultichannel = std::array<bool, 14>;

struct DvdreadMultichannelResult {
  std::vector<DvdreadMultichannel> entries;  // all 8
  std::string error;                         // empty when the title set was read
};

// PATH is a folder holding VIDEO_TS, or VIDEO_TS itself.
DvdreadMultichannelResult read_dvdread_multichannel(const std::string& path, int title_set);

}  // namespace quillon::test
