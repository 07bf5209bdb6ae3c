#include "ifo/domain_attributes.h"

#include <algorithm>

namespace quillon {

namespace {

template <std::size_t N>
void read_entries(ByteReader r, std::size_t first, std::size_t count,
                  std::vector<std::array<std::uint8_t, N>>& out) {
  for (std::size_t n = 0; n < count; ++n) {
    Bytes e = r.bytes_at(first + n * N, N);
    if (e.size() != N) return;
    std::copy(e.begin(), e.end(), out.emplace_back().begin());
  }
}

}  // namespace

DomainAttributes read_domain_attributes(ByteReader bytes, std::size_t start, std::size_t audio_room,
                                        std::size_t subpicture_room) {
  using namespace domain_attr;
  DomainAttributes a;
  a.video = bytes.u16_at(start + kVideo);
  a.audio_count = bytes.u8_at(start + kAudioCount);
  a.subpicture_count = bytes.u8_at(start + kSubpCount);
  read_entries(bytes, start + kAudio, std::min<std::size_t>(a.audio_count, audio_room), a.audio);
  read_entries(bytes, start + kSubp, std::min<std::size_t>(a.subpicture_count, subpicture_room),
               a.subpictures);
  return a;
}

}  // namespace quillon
