#pragma once
// DVD LPCM to WAV samples. 16-bit samples are big-endian pairs to swap. 20- and
// 24-bit samples come in runs, taken in channel order across sample frames: the
// high 16 bits of each sample of the run first, then their low bits (a byte each
// at 24 bits, a nibble each at 20 bits) in the same order. A run is four samples,
// or two in a mono stream: the layout ffmpeg writes and reads. A group is the
// fewest whole frames that are whole runs (one frame of 4 or 8 channels, four of
// 3, 5 or 7). A WAV file wants each sample little-endian and whole, so those are
// regrouped into 3-byte samples (20-bit ones left-justified).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/bytes.h"

namespace quillon {

class ExtractOutput;

// Swaps the bytes of each pair; an odd last byte is left alone.
void swap_byte_pairs(std::span<std::uint8_t> data);

// Input bytes of one group, and the WAV bytes it becomes.
std::size_t lpcm_group_bytes(unsigned bits, unsigned channels);
std::size_t wav_group_bytes(unsigned channels);
// One group of 20- or 24-bit samples to 3-byte little-endian samples.
void convert_lpcm_group(const std::uint8_t* in, std::uint8_t* out, unsigned bits,
                        unsigned channels);

// Converts the payloads of one stream as they come; a sample or group cut by the
// end of a packet is completed from the next one.
class LpcmConverter {
 public:
  void set_format(unsigned bits, unsigned channels);
  // Converts data (in place for 16-bit) and writes it to out; false when writing failed.
  bool feed(std::span<std::uint8_t> data, ExtractOutput& out);
  // WAV data bytes written so far.
  std::uint64_t bytes_written() const { return written_; }

 private:
  bool wide() const { return bits_ == 20 || bits_ == 24; }
  unsigned bits_ = 16;
  unsigned channels_ = 2;
  std::array<std::uint8_t, 96> pending_{};  // a group: at most 28 samples of 3 bytes
  std::size_t pending_size_ = 0;
  std::uint64_t written_ = 0;
};

}  // namespace quillon
