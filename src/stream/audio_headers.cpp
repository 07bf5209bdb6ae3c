#include "stream/audio_headers.h"

namespace quillon {

namespace {

// Reads bits from a byte span, most significant first; past the end reads zeros
// (the callers check first that the header lies whole in the span).
class Bits {
 public:
  Bits(const ByteReader& r, std::size_t at) : r_(r), pos_(at * 8) {}
  unsigned get(int n) {
    unsigned v = 0;
    for (int i = 0; i < n; ++i, ++pos_)
      v = (v << 1) | ((static_cast<unsigned>(r_.u8_at(pos_ / 8)) >> (7 - pos_ % 8)) & 1u);
    return v;
  }

 private:
  const ByteReader& r_;
  std::size_t pos_;
};

std::optional<AudioFrame> ac3_at(const ByteReader& r, std::size_t at) {
  if (!r.has(at, 8) || r.u16_at(at) != 0x0B77) return std::nullopt;
  static constexpr int kRates[] = {48000, 44100, 32000};
  static constexpr int kChannels[] = {2, 1, 2, 3, 3, 4, 4, 5};
  unsigned fscod = r.u8_at(at + 4) >> 6, frmsizecod = r.u8_at(at + 4) & 0x3F;
  unsigned bsid = r.u8_at(at + 5) >> 3;
  // bsid above 10 is Enhanced AC-3 or something else, not a frame of this kind.
  if (fscod == 3 || frmsizecod >= 2 * kAc3Rates.size() || bsid > 10) return std::nullopt;
  AudioFrame f;
  f.sample_rate = kRates[fscod];
  f.bit_rate = kAc3Rates[frmsizecod / 2];
  // 16-bit words: 2 a kbit/s at 48 kHz, 3 at 32 kHz; at 44.1 kHz the rate's
  // share of 1536 samples, one word more for the odd size code.
  const auto rate = static_cast<std::size_t>(f.bit_rate);
  const std::size_t words = fscod == 0   ? 2 * rate
                            : fscod == 2 ? 3 * rate
                                         : rate * 1000 * 1536 / (44100 * 16) + (frmsizecod & 1);
  f.bytes = 2 * words;
  f.samples = 1536;
  Bits b(r, at + 6);
  unsigned acmod = b.get(3);
  if ((acmod & 1) && acmod != 1) b.get(2);  // cmixlev
  if (acmod & 4) b.get(2);                  // surmixlev
  if (acmod == 2) b.get(2);                 // dsurmod
  f.channels = kChannels[acmod] + static_cast<int>(b.get(1));
  return f;
}

std::optional<AudioFrame> dts_at(const ByteReader& r, std::size_t at) {
  if (!r.has(at, 11) || r.u32_at(at) != 0x7FFE8001u) return std::nullopt;
  // Channels by AMODE; higher codes are user-defined layouts.
  static constexpr int kChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
  static constexpr int kRates[16] = {0,     8000, 16000, 32000, 0,     0,     11025, 22050,
                                     44100, 0,    0,     12000, 24000, 48000, 0,     0};
  // kbit/s by RATE; 29-31 are open, variable and lossless.
  static constexpr int kBitRates[29] = {32,   56,   64,   96,   112,  128,  192,  224,  256,  320,
                                        384,  448,  512,  576,  640,  768,  960,  1024, 1152, 1280,
                                        1344, 1408, 1411, 1472, 1536, 1920, 2048, 3072, 3840};
  Bits b(r, at + 4);
  b.get(1);  // frame type
  b.get(5);  // deficit sample count
  b.get(1);  // CRC present
  unsigned blocks = b.get(7), size = b.get(14), amode = b.get(6), sfreq = b.get(4), rate = b.get(5);
  b.get(10);  // mix, dynamic range, time stamp, auxiliary, HDCD, extension id and flag, ASPF
  unsigned lff = b.get(2);
  if (blocks < 5 || size < 95 || kRates[sfreq] == 0 || lff == 3) return std::nullopt;
  AudioFrame f;
  f.sample_rate = kRates[sfreq];
  f.bit_rate = rate < 29 ? kBitRates[rate] : 0;
  f.bytes = size + 1;
  f.samples = static_cast<int>(blocks + 1) * 32;
  f.channels = amode < 16 ? kChannels[amode] + (lff ? 1 : 0) : 0;
  return f;
}

// An MPEG audio header at at.
std::optional<AudioFrame> mpeg_audio_at(const ByteReader& r, std::size_t at) {
  if (!r.has(at, 4)) return std::nullopt;
  std::uint8_t b1 = r.u8_at(at + 1), b2 = r.u8_at(at + 2), b3 = r.u8_at(at + 3);
  if (r.u8_at(at) != 0xFF || (b1 & 0xE0) != 0xE0) return std::nullopt;
  unsigned version = (b1 >> 3) & 3, layer = (b1 >> 1) & 3, index = b2 >> 4,
           rate_code = (b2 >> 2) & 3, padding = (b2 >> 1) & 1;
  // Free format (index 0) has no rate to find the next frame by; DVDs have none.
  if (version == 1 || layer == 0 || index == 0 || index == 15 || rate_code == 3)
    return std::nullopt;
  static constexpr int kRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  // MPEG-2's rates at the lower sample rates: Layer I, then Layers II and III.
  static constexpr int kLowRates[2][16] = {
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
  AudioFrame f;
  f.sample_rate = kRates[version][rate_code];
  f.bit_rate = version == 3 ? kMpegRates[3 - layer][index] : kLowRates[layer == 3 ? 0 : 1][index];
  f.channels = (b3 >> 6) == 3 ? 1 : 2;
  const std::size_t bits_per_second = static_cast<std::size_t>(f.bit_rate) * 1000;
  const auto sr = static_cast<std::size_t>(f.sample_rate);
  if (layer == 3)  // Layer I: slots of 4 bytes
    f.bytes = (12 * bits_per_second / sr + padding) * 4;
  else
    f.bytes = (layer == 1 && version != 3 ? 72 : 144) * bits_per_second / sr + padding;
  f.samples = layer == 3 ? 384 : layer == 1 && version != 3 ? 576 : 1152;
  return f;
}

}  // namespace

std::optional<AudioFrame> audio_frame_at(StreamKind kind, Bytes bytes, std::size_t at) {
  ByteReader r(bytes);
  switch (kind) {
    case StreamKind::ac3:
      return ac3_at(r, at);
    case StreamKind::dts:
      return dts_at(r, at);
    case StreamKind::mpeg_audio:
      return mpeg_audio_at(r, at);
    default:
      return std::nullopt;
  }
}

std::optional<AudioFrame> find_ac3_frame(Bytes bytes, std::size_t from) {
  ByteReader r(bytes);
  for (std::size_t i = from; i + 8 <= bytes.size(); ++i)
    if (auto f = ac3_at(r, i)) return f;
  return std::nullopt;
}

std::optional<AudioFrame> find_dts_frame(Bytes bytes, std::size_t from) {
  ByteReader r(bytes);
  for (std::size_t i = from; i + 11 <= bytes.size(); ++i)
    if (auto f = dts_at(r, i)) return f;
  return std::nullopt;
}

std::optional<AudioFrame> find_mpeg_audio_frame(Bytes bytes, std::size_t from) {
  ByteReader r(bytes);
  for (std::size_t i = from; i + 4 <= bytes.size(); ++i) {
    auto f = mpeg_audio_at(r, i);
    if (!f) continue;
    std::size_t next = i + f->bytes;
    if (next + 2 <= bytes.size() && (r.u8_at(next) != 0xFF || (r.u8_at(next + 1) & 0xE0) != 0xE0))
      continue;
    return f;
  }
  return std::nullopt;
}

}  // namespace quillon
