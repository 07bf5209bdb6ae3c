#pragma once
// Where the elementary-stream bytes of an audio, video or sub-picture pack lie.
// Every result stays inside the record, whatever PES_packet_length claims.
#include <cstdint>

#include "platform/bytes.h"

namespace quillon {

// Byte offset of the PES packet in a record: 14, or 38 when a system header follows
// the pack header (the classification reads the packet there too).
std::uint16_t pes_packet_offset(Bytes record);

struct VideoPayload {
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
};
VideoPayload locate_video_payload(Bytes record);

enum class AudioKind : std::uint8_t { none, ac3, lpcm, mpeg };

struct AudioPayload {
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
  std::uint8_t stream_number = 0;    // 0-7
  AudioKind kind = AudioKind::none;  // none: no payload located
};
AudioPayload locate_audio_payload(Bytes record);

struct LpcmFormat {
  std::uint16_t bits_per_sample = 0;  // 16, 20, 24, or 2 for the reserved code
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;  // 48000, 96000, or 2 for the reserved codes
  bool found = false;
};
LpcmFormat read_lpcm_format(Bytes record);

struct SubpicturePayload {
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
  std::uint8_t substream_id = 0;
  bool has_pts = false;
  bool found = false;
};
SubpicturePayload locate_subpicture_payload(Bytes record);

}  // namespace quillon
