#pragma once
// Packs with payloads of an exact size, and small readers for extraction outputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/pack_builder.h"
#include "support/temp_dir.h"

namespace quillon::test {

using ByteVec = std::vector<std::uint8_t>;

// Ends the PES packet of a pack built with a PES at byte 14 right after `payload`
// bytes of payload (counted from the end of its header and sub-stream id) and fills
// the rest of the record with a padding packet, as muxers do.
inline Record sized_pack(const PackBuilder& b, const ByteVec& payload, bool has_substream) {
  PackBuilder copy = b;
  copy.payload(payload);
  Record r = copy.build();
  std::size_t header_end = 23 + r[22] + (has_substream ? 1 : 0);
  std::size_t end = header_end + payload.size();
  std::size_t len = end - 20;
  r[18] = static_cast<std::uint8_t>(len >> 8);
  r[19] = static_cast<std::uint8_t>(len);
  if (end + 6 <= r.size()) {
    std::size_t pad = r.size() - end - 6;
    const std::uint8_t h[6] = {
        0, 0, 1, 0xBE, static_cast<std::uint8_t>(pad >> 8), static_cast<std::uint8_t>(pad)};
    for (int i = 0; i < 6; ++i) r[end + i] = h[i];
    for (std::size_t i = end + 6; i < r.size(); ++i) r[i] = 0xFF;
  } else {
    for (std::size_t i = end; i < r.size(); ++i) r[i] = 0;
  }
  return r;
}

inline ByteVec pattern(std::size_t n, std::uint8_t seed) {
  ByteVec v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
  return v;
}

inline Record video_pack(const ByteVec& es, bool pts = true) {
  PackBuilder b;
  b.pes(0xE0);
  if (pts) b.pts(90000).dts(86400);
  return sized_pack(b, es, false);
}
inline Record mpeg_audio_pack(std::uint8_t id, const ByteVec& es) {
  return sized_pack(PackBuilder().pes(id).pts(90000), es, false);
}
// AC-3: frame count and first access unit pointer precede the frames.
inline Record ac3_pack(std::uint8_t sub, const ByteVec& es) {
  ByteVec p = {0x01, 0x00, 0x01};
  p.insert(p.end(), es.begin(), es.end());
  return sized_pack(PackBuilder().pes(0xBD).pts(90000).substream(sub), p, true);
}
// LPCM: frame count, pointer, emphasis/frame, format byte, dynamic range.
inline Record lpcm_pack(std::uint8_t sub, std::uint8_t format_byte, const ByteVec& samples) {
  ByteVec p = {0x01, 0x00, 0x04, 0x00, format_byte, 0x80};
  p.insert(p.end(), samples.begin(), samples.end());
  return sized_pack(PackBuilder().pes(0xBD).pts(90000).substream(sub), p, true);
}
// DVD LPCM of 20 or 24 bits from whole samples (channel-interleaved), in the
// layout ffmpeg's pcm_dvd decoder reads: samples taken in channel order across frames, in runs of
// four (two in a mono stream); each run is the high 16 bits of its samples,
// big-endian, then their low bits: a byte each at 24 bits, a nibble each at 20
// bits, two to a byte, the first sample in the high nibble.
inline ByteVec lpcm_layout(const std::vector<std::int32_t>& samples, unsigned bits,
                           unsigned channels) {
  const std::size_t run = channels == 1 ? 2 : 4;
  ByteVec out;
  for (std::size_t k = 0; k + run <= samples.size(); k += run) {
    for (std::size_t j = k; j < k + run; ++j) {
      std::uint32_t u = static_cast<std::uint32_t>(samples[j]) << (24 - bits);  // 24-bit, left
      out.push_back(static_cast<std::uint8_t>(u >> 16));
      out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    for (std::size_t j = k; j < k + run; j += bits == 24 ? 1 : 2) {
      std::uint32_t u = static_cast<std::uint32_t>(samples[j]);
      if (bits == 24)
        out.push_back(static_cast<std::uint8_t>(u));
      else
        out.push_back(static_cast<std::uint8_t>((u & 0xF) << 4 | (samples[j + 1] & 0xF)));
    }
  }
  return out;
}

inline Record spu_pack(std::uint8_t sub, const ByteVec& unit_bytes, bool pts) {
  PackBuilder b;
  b.pes(0xBD).substream(sub);
  if (pts) b.pts(90000);
  return sized_pack(b, unit_bytes, true);
}
inline Record nav_pack() {
  Record r = PackBuilder().system_header().pes(0xBF).payload({0x00}).build();
  return r;
}
inline Record padding_pack() {
  Record r = PackBuilder().pes(0xBE).build();
  for (std::size_t i = 20; i < r.size(); ++i) r[i] = 0xFF;
  return r;
}
inline Record illegal_pack() {
  Record r = PackBuilder().pes(0xBD).substream(0x48).payload({1, 2, 3}).build();
  return r;
}

inline ByteVec read_bytes(const std::string& path) {
  std::string s = read_text(path);
  return ByteVec(s.begin(), s.end());
}

inline std::uint32_t le32(const ByteVec& b, std::size_t off) {
  return off + 4 <= b.size() ? std::uint32_t{b[off]} | std::uint32_t{b[off + 1]} << 8 |
                                   std::uint32_t{b[off + 2]} << 16 | std::uint32_t{b[off + 3]} << 24
                             : 0;
}
inline std::uint16_t le16(const ByteVec& b, std::size_t off) {
  return off + 2 <= b.size() ? static_cast<std::uint16_t>(b[off] | b[off + 1] << 8) : 0;
}

// The sample bytes of a WAV file's data chunk.
inline ByteVec wav_data(const std::string& path) {
  ByteVec b = read_bytes(path);
  std::size_t i = 12;
  while (i + 8 <= b.size()) {
    std::uint32_t size = le32(b, i + 4);
    if (std::string(b.begin() + static_cast<long>(i), b.begin() + static_cast<long>(i) + 4) ==
        "data") {
      std::size_t end =
          size == 0 || size == 0xFFFFFFFF ? b.size() : std::min(b.size(), i + 8 + size);
      return ByteVec(b.begin() + static_cast<long>(i) + 8, b.begin() + static_cast<long>(end));
    }
    i += 8 + size;
  }
  return {};
}

// Equal, or the first offset at which they differ.
inline ::testing::AssertionResult same_bytes(const ByteVec& expected, const ByteVec& actual) {
  std::size_t n = std::min(expected.size(), actual.size());
  for (std::size_t i = 0; i < n; ++i)
    if (expected[i] != actual[i])
      return ::testing::AssertionFailure()
             << "first difference at offset " << i << " (expected " << int(expected[i]) << ", got "
             << int(actual[i]) << "); sizes " << expected.size() << " and " << actual.size();
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "sizes differ: expected " << expected.size() << ", got "
                                         << actual.size() << " (equal up to " << n << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace quillon::test
