#pragma once
// Where the headers and the first packet of a pack lie, by the lengths the
// headers themselves give: pack stuffing, a system header of any length, and
// PES_header_data_length (which covers up to 32 stuffing bytes).
#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"

namespace quillon {

inline constexpr std::uint32_t kSystemHeaderStartCode = 0x000001BB;

// Record offset of the system header after the pack header, or 0 when there is none.
std::size_t system_header_offset(Bytes record);
// Record offset of the first packet: after the pack header, its stuffing and any system header.
std::size_t first_packet_offset(Bytes record);

struct PesPacket {
  std::size_t start = 0;       // record offset of the packet's start code
  std::uint8_t stream_id = 0;  // 0 when no start code prefix stands there
  bool mpeg2_header = false;   // the stream carries the MPEG-2 PES header (not 0xBE/0xBF)
  unsigned pts_dts_flags = 0;  // 0 without an MPEG-2 header
  bool extension = false;      // PES_extension_flag
  unsigned scrambling = 0;     // PES_scrambling_control: not 0 where the payload is encrypted
  std::size_t header_end = 0;  // first byte of the payload
  std::size_t end = 0;         // one past the packet's last byte, never past the record
  bool overruns = false;       // PES_packet_length reaches beyond the record
};

// The packet whose start code is at record offset start; fields out of the record read as 0.
PesPacket read_pes_packet(Bytes record, std::size_t start);
inline PesPacket first_pes_packet(Bytes record) {
  return read_pes_packet(record, first_packet_offset(record));
}

// A pack whose packet says its payload is scrambled: the VOBs of a disc copied
// without decrypting them (CSS leaves the headers clear), whose streams would
// decode as noise.
bool is_scrambled(Bytes record);
inline constexpr const char* kEncryptedVobs =
    "the VOBs of this disc are encrypted; decrypt them first";
inline constexpr const char* kEncryptedCaption = "Encrypted disc";

}  // namespace quillon
