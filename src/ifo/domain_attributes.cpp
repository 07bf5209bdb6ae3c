/*
 * Takes the stream attributes of a domain out of a table's bytes and hands them back field by
 * field. The two readers copy what the bytes hold into plain structures; the two lookups then turn
 * a field's offset from the domain's start into its value, so that field rows can be filled from
 * the structures without the buffer.
 */
#include "ifo/domain_attributes.h"

#include <algorithm>

namespace quillon {

namespace {

template <std::size_t N>
void read_entries(ByteReader r, std::size_t first, std::size_t count,
                  std::vector<std::array<std::uint8_t, N>>& out) {
  // An entry is added only when all its N bytes are there, so a cut table leaves no half-filled
  // one.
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
  // The count comes from the table and may exceed the room: a count of 200 with room for 8 reads 8
  // entries, not the bytes that follow them.
  read_entries(bytes, start + kAudio, std::min<std::size_t>(a.audio_count, audio_room), a.audio);
  read_entries(bytes, start + kSubp, std::min<std::size_t>(a.subpicture_count, subpicture_room),
               a.subpictures);
  return a;
}

MenuEntries read_menu_entries(ByteReader bytes, std::size_t start) {
  using namespace domain_attr;
  MenuEntries m;
  if (Bytes e = bytes.bytes_at(start + kAudio, kAudioEntry); !e.empty())
    std::copy(e.begin(), e.end(), m.audio.begin());
  if (Bytes e = bytes.bytes_at(start + kSubp, kSubpEntry); !e.empty())
    std::copy(e.begin(), e.end(), m.subpicture.begin());
  return m;
}

std::optional<FieldValue> domain_field_value(std::size_t off, const DomainAttributes& a,
                                             std::size_t entry) {
  using namespace domain_attr;
  switch (off) {
    case kVideo:
      return FieldValue::of(a.video);
    case kAudioCount:
      return FieldValue::of(a.audio_count);
    case kAudio:
      return FieldValue::entry(a.audio, entry);
    case kSubpCount:
      return FieldValue::of(a.subpicture_count);
    case kSubp:
      return FieldValue::entry(a.subpictures, entry);
    default:
      return std::nullopt;
  }
}

std::optional<FieldValue> menu_field_value(std::size_t off, const DomainAttributes& a,
                                           const MenuEntries& e) {
  using namespace domain_attr;
  // The value views the bytes of e, which must outlive it.
  if (off == kAudio) return FieldValue::of(Bytes(e.audio));
  if (off == kSubp) return FieldValue::of(Bytes(e.subpicture));
  // Both entry offsets are answered above, so the entry number 1 is not used.
  return domain_field_value(off, a, 1);
}

}  // namespace quillon
