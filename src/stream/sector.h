#pragma once
// Classification of a 2048-byte record by what its pack carries, and the clocks.
#include <cstdint>
#include <functional>
#include <optional>

#include "dvd/stream_kinds.h"
#include "platform/bytes.h"
#include "session/stream_state.h"

namespace quillon {

inline constexpr std::uint32_t kPackStartCode = 0x000001BA;
inline constexpr std::uint32_t kSystemHeaderCode = 0x000001BB;

std::uint32_t get_sector_type(Bytes record, StreamState& state);
// The sub-stream id byte of a private stream 1 packet starting at packet[0]: the first
// byte after the header that PES_header_data_length gives; 0 when the packet has none.
std::uint8_t find_substream_id(Bytes packet);

// The 33-bit SCR base of the 6-byte SCR field, and its 9-bit extension.
std::uint64_t scr_base(Bytes scr);
std::uint32_t scr_extension(Bytes scr);
// The 33-bit PTS or DTS of a 5-byte field.
std::uint64_t decode_timestamp(Bytes field);
// PTS and DTS of the record's first PES packet (after any system header), or
// nothing when its flags announce none.
std::optional<std::uint64_t> record_pts(Bytes record);
std::optional<std::uint64_t> record_dts(Bytes record);

struct PictureInfo {
  int frame_number = -1;
  int frame_type = -1;
  int gop = -1;
};
// Scans a record and the record after it for a GOP header and the first picture header.
PictureInfo find_picture_header(Bytes two_records);
// Every picture header there, in order (frame number and type each), and
// whether a GOP header is there anywhere.
bool find_pictures(Bytes two_records, const std::function<void(const PictureInfo&)>& each);

}  // namespace quillon
