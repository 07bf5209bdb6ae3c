#pragma once
// Where the elementary-stream bytes of an audio, video or sub-picture pack lie.
// Every result stays inside the record, whatever PES_packet_length claims.
#include <cstdint>
#include <optional>

#include "dvd/stream_kinds.h"
#include "platform/bytes.h"

namespace quillon {

struct VideoPayload {
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
  bool overruns = false;  // PES_packet_length reaches beyond the record
};
VideoPayload locate_video_payload(Bytes record);

struct AudioPayload {
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
  std::uint8_t stream_number = 0;  // 0-7
  std::uint8_t stream_id = 0;      // the sub-stream id, or the MPEG audio stream id
  // Meaningful only when found: ac3, dts, lpcm or mpeg_audio.
  StreamKind kind = StreamKind::subpicture;
  bool found = false;
  bool overruns = false;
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
  bool overruns = false;
  bool found = false;
};
SubpicturePayload locate_subpicture_payload(Bytes record);

// A navigation pack's VOBU_S_PTM (of its PCI): when its unit starts presenting.
std::optional<std::uint32_t> navigation_start_ptm(Bytes record);

}  // namespace quillon
