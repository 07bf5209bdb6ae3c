#pragma once
// The kinds of elementary stream a DVD-Video program stream carries besides its
// video, each with the range of ids it is known by: a sub-stream id of private
// stream 1, or for MPEG audio the PES stream id. Every reader of such an id
// (classification, payload location, the stream filter, the attribute records,
// the audio details) looks it up here.
#include <cstdint>
#include <optional>
#include <span>

namespace quillon {

// The code a record is classified with; the values are what the record listing
// and the extraction reports print.
enum SectorType : std::uint32_t {
  sector_illegal = 0,
  sector_video = 1,
  sector_navigation = 2,
  sector_subpicture = 3,
  sector_ac3 = 4,
  sector_dts = 5,
  sector_sdds = 6,
  sector_pcm = 7,
  sector_mpeg_audio = 8,
  sector_padding = 9,
};

enum class StreamKind : std::uint8_t { subpicture, ac3, dts, sdds, lpcm, mpeg_audio };

struct StreamKindRow {
  StreamKind kind;
  std::uint8_t first_id;
  std::uint8_t last_id;
  const char* name;       // as list --json names the kind
  const char* label;      // for people
  const char* extension;  // of a whole-VOB output; empty where nothing is extracted
  SectorType sector_type;
  bool private_stream;  // the id is a sub-stream id of private stream 1
  // Bytes of the private header after the sub-stream id, before the stream's own bytes.
  std::uint8_t private_header;
};

// One row per range; DVD-Video allows 32 sub-picture streams and 8 of each audio kind.
inline constexpr StreamKindRow kStreamKinds[] = {
    {StreamKind::subpicture, 0x20, 0x3F, "subpicture", "sub-pictures", "SUP", sector_subpicture,
     true, 0},
    // Frame count and first access unit pointer.
    {StreamKind::ac3, 0x80, 0x87, "ac3", "AC-3", "AC3", sector_ac3, true, 3},
    {StreamKind::dts, 0x88, 0x8F, "dts", "DTS", "DTS", sector_dts, true, 3},
    {StreamKind::sdds, 0x90, 0x97, "sdds", "SDDS", "", sector_sdds, true, 3},
    // ... and emphasis/frame, format, dynamic range.
    {StreamKind::lpcm, 0xA0, 0xA7, "lpcm", "LPCM", "WAV", sector_pcm, true, 6},
    {StreamKind::mpeg_audio, 0xC0, 0xC7, "mpeg_audio", "MPEG audio", "MPA", sector_mpeg_audio,
     false, 0},
};

inline constexpr const StreamKindRow& stream_kind_row(StreamKind k) {
  for (const StreamKindRow& r : kStreamKinds)
    if (r.kind == k) return r;
  return kStreamKinds[0];
}

// The row of a private stream 1 sub-stream id; nothing for ids no row holds.
inline constexpr const StreamKindRow* substream_kind(std::uint8_t id) {
  for (const StreamKindRow& r : kStreamKinds)
    if (r.private_stream && id >= r.first_id && id <= r.last_id) return &r;
  return nullptr;
}

// The row of an MPEG audio PES stream id DVD-Video allows (0xC0-0xC7).
inline constexpr const StreamKindRow* mpeg_audio_kind(std::uint8_t stream_id) {
  const StreamKindRow& r = stream_kind_row(StreamKind::mpeg_audio);
  return stream_id >= r.first_id && stream_id <= r.last_id ? &r : nullptr;
}

// The row of an id as --stream and the extraction filter name streams: a
// sub-stream id, or an MPEG audio stream id.
inline constexpr const StreamKindRow* any_stream_kind(std::uint8_t id) {
  const StreamKindRow* r = substream_kind(id);
  return r ? r : mpeg_audio_kind(id);
}

inline constexpr bool is_audio_kind(StreamKind k) {
  return k != StreamKind::subpicture;
}

// The stream's number within its kind (0-7 audio, 0-31 sub-pictures).
inline constexpr unsigned stream_number(const StreamKindRow& r, std::uint8_t id) {
  return static_cast<unsigned>(id - r.first_id);
}

}  // namespace quillon
