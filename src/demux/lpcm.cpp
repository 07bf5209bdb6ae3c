#include "demux/lpcm.h"

#include <algorithm>
#include <cstring>

#include "demux/extract_output.h"

namespace quillon {

void swap_byte_pairs(std::span<std::uint8_t> data) {
  std::uint8_t* p = data.data();
  std::size_t n = data.size() & ~std::size_t{1};
  std::size_t i = 0;
  // Sixteen bytes at a time: eight 16-bit lanes whose bytes trade places (one
  // vector shift each way, on any target the compiler has vectors for). Half
  // of an LPCM disc passes through here.
  using Lanes = std::uint16_t __attribute__((vector_size(16)));
  for (; i + 16 <= n; i += 16) {
    Lanes v;
    std::memcpy(&v, p + i, 16);
    v = static_cast<Lanes>(v << 8 | v >> 8);
    std::memcpy(p + i, &v, 16);
  }
  for (; i < n; i += 2) std::swap(p[i], p[i + 1]);
}

std::size_t lpcm_group_bytes(unsigned bits, unsigned channels) {
  if (bits == 24) return 6u * channels;
  if (bits == 20) return 5u * channels;
  return 2;
}

std::size_t wav_group_bytes(unsigned channels) {
  return 6u * channels;
}

void convert_lpcm_group(const std::uint8_t* in, std::uint8_t* out, unsigned bits,
                        unsigned channels) {
  const unsigned samples = 2 * channels;
  if (bits == 24 && channels > 2) {
    // More than two channels come in runs of four consecutive samples (in
    // channel order, across sample frames): four high words, then four low
    // bytes, as ffmpeg writes and reads them.
    for (unsigned k = 0; k < samples; k += 4) {
      const std::uint8_t* quad = in + 3 * k;
      for (unsigned j = 0; j < 4; ++j) {
        out[3 * (k + j)] = quad[8 + j];
        out[3 * (k + j) + 1] = quad[2 * j + 1];
        out[3 * (k + j) + 2] = quad[2 * j];
      }
    }
    return;
  }
  const std::uint8_t* low = in + 2 * samples;
  for (unsigned k = 0; k < samples; ++k) {
    std::uint8_t lo;
    if (bits == 24)
      lo = low[k];
    else
      lo = static_cast<std::uint8_t>((k % 2 == 0 ? low[k / 2] >> 4 : low[k / 2] & 0x0F) << 4);
    out[3 * k] = lo;
    out[3 * k + 1] = in[2 * k + 1];
    out[3 * k + 2] = in[2 * k];
  }
}

void LpcmConverter::set_format(unsigned bits, unsigned channels) {
  bits_ = bits;
  channels_ = std::clamp(channels, 1u, 8u);
  pending_size_ = 0;
}

bool LpcmConverter::feed(std::span<std::uint8_t> data, ExtractOutput& out) {
  if (!wide()) {
    std::size_t i = 0;
    if (pending_size_ == 1 && !data.empty()) {
      const std::uint8_t pair[2] = {data[0], pending_[0]};
      if (!out.write(Bytes(pair, 2))) return false;
      written_ += 2;
      pending_size_ = 0;
      i = 1;
    }
    std::span<std::uint8_t> rest = data.subspan(i);
    std::size_t even = rest.size() & ~std::size_t{1};
    // Swapped where it lies (the scan's own block) and written from there.
    swap_byte_pairs(rest.first(even));
    if (!out.write_ref(rest.first(even))) return false;
    written_ += even;
    if (rest.size() > even) {
      pending_[0] = rest.back();
      pending_size_ = 1;
    }
    return true;
  }
  const std::size_t in_group = lpcm_group_bytes(bits_, channels_);
  const std::size_t out_group = wav_group_bytes(channels_);
  std::uint8_t buf[4096];
  std::size_t o = 0;
  auto flush = [&]() {
    bool ok = out.write(Bytes(buf, o));
    written_ += o;
    o = 0;
    return ok;
  };
  std::size_t i = 0;
  if (pending_size_ > 0) {
    std::size_t take = std::min(in_group - pending_size_, data.size());
    std::memcpy(pending_.data() + pending_size_, data.data(), take);
    pending_size_ += take;
    i = take;
    if (pending_size_ < in_group) return true;
    convert_lpcm_group(pending_.data(), buf, bits_, channels_);
    o = out_group;
    pending_size_ = 0;
  }
  for (; i + in_group <= data.size(); i += in_group) {
    if (o + out_group > sizeof buf && !flush()) return false;
    convert_lpcm_group(data.data() + i, buf + o, bits_, channels_);
    o += out_group;
  }
  std::memcpy(pending_.data(), data.data() + i, data.size() - i);
  pending_size_ = data.size() - i;
  return flush();
}

}  // namespace quillon
