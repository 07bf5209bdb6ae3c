#pragma once
// One pass over a domain's VOB files that gathers what every check of the disc
// needs from them: where the navigation packs are and what they say, which
// streams each VOB carries and the first header of each.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "disc/disc_files.h"

namespace quillon {

struct NavPack {
  std::uint32_t sector = 0;
  std::uint32_t own_sector = 0;  // the DSI's nv_pck_lbn
  std::uint32_t vobu_end = 0;    // the DSI's vobu_ea: last sector, relative
  int vob_id = 0;
  int cell_id = 0;
  int buttons = 0;              // where the PCI's highlight is in use
  std::uint32_t next_vobu = 0;  // search pointers, 0x3FFFFFFF for none
  std::uint32_t prev_vobu = 0;
};

// What the first packet of a stream says about it; unset fields were not found.
struct StreamHeader {
  int channels = 0;
  int sample_rate = 0;
  int bits = 0;      // LPCM quantization
  int bit_rate = 0;  // kbit/s, as the frame header gives it
  int width = 0;     // video
  int height = 0;
  int aspect = 0;      // MPEG aspect ratio code: 2 4:3, 3 16:9
  int frame_rate = 0;  // MPEG frame rate code: 3 25, 4 29.97
};

struct VobStreams {
  std::array<bool, 256> present{};  // stream ids; private stream 1 by sub-stream id, video 0xE0
  std::map<int, StreamHeader> headers;
};

struct VobScan {
  std::uint64_t sectors = 0;
  std::uint64_t unread = 0;        // sectors that could not be read
  bool scrambled = false;          // a pack says its payload is encrypted
  std::vector<bool> nav;           // per sector: a navigation pack starts a VOBU there
  std::vector<NavPack> navs;       // in sector order
  std::map<int, VobStreams> vobs;  // by the VOB id of the navigation pack before
  bool stopped = false;            // the step asked to stop before the end
  // The navigation pack at a sector, or null.
  const NavPack* nav_at(std::uint64_t sector) const;
};

// The navigation pack a sector holds (sector: where it lies), or nothing.
std::optional<NavPack> read_nav_pack(std::span<const std::uint8_t, 2048> bytes,
                                     std::uint32_t sector);

// step, when given, is told after each block how many sectors of the space have
// been read; false from it stops the scan there.
VobScan scan_vobs(const VobSpace& space, const std::function<bool(std::uint64_t)>& step = nullptr);

}  // namespace quillon
