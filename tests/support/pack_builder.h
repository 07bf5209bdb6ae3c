#pragma once
// Builds 2048-byte program-stream packs for tests in a few lines:
//   PackBuilder().scr(26180, 0).pes(0xE0).pts(29183).dts(26180).payload({...}).build()
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillon::test {

using Record = std::array<std::uint8_t, 2048>;

class PackBuilder {
 public:
  PackBuilder& scr(std::uint64_t base, std::uint32_t ext);
  PackBuilder& mux_rate(std::uint32_t rate);
  // A navigation-pack system header at bytes 14-37.
  PackBuilder& system_header();
  PackBuilder& pes(std::uint8_t stream_id);
  PackBuilder& pts(std::uint64_t v);
  PackBuilder& dts(std::uint64_t v);
  // PES extension with the P-STD buffer field (flags byte 0x1E, then scale/size).
  PackBuilder& pes_extension(std::uint8_t flags = 0x1E, std::uint16_t pstd = 0x603A);
  PackBuilder& stuffing(int n);
  // Private stream 1 sub-stream id, written as the first payload byte.
  PackBuilder& substream(std::uint8_t id);
  PackBuilder& payload(std::vector<std::uint8_t> bytes);
  // Raw start code instead of the pack header's (e.g. 0x000001BB at byte 0).
  PackBuilder& start_code(std::uint32_t code);
  Record build() const;

 private:
  std::uint64_t scr_base_ = 0;
  std::uint32_t scr_ext_ = 0;
  std::uint32_t mux_rate_ = 25200;
  std::uint32_t start_code_ = 0x000001BA;
  bool system_header_ = false;
  std::optional<std::uint8_t> stream_id_;
  std::optional<std::uint64_t> pts_, dts_;
  std::optional<std::pair<std::uint8_t, std::uint16_t>> extension_;
  int stuffing_ = 0;
  std::optional<std::uint8_t> substream_;
  std::vector<std::uint8_t> payload_;
};

// The pack with its first packet (from byte 14) moved to record byte `at`, after a
// system header that fills the gap, and cut at the end of the record: so a header
// or payload can be made to run into the end of the record with legal lengths.
Record move_packet(const Record& rec, std::size_t at);
// Sets PES_packet_length of the packet at record byte `at` so that it ends at
// record byte `end`, and fills the rest of the record with a padding packet.
void end_packet_at(Record& rec, std::size_t at, std::size_t end);

// Field encoders, as the packs carry them.
void put_scr(std::uint8_t* p, std::uint64_t base, std::uint32_t ext);
void put_timestamp(std::uint8_t* p, std::uint8_t prefix, std::uint64_t v);

}  // namespace quillon::test
