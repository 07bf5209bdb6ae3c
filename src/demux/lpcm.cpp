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

namespace {

// Frames of one group: the fewest whose samples are whole runs.
unsigned group_frames(unsigned channels) {
  if (channels <= 1) return 2;
  if (channels % 4 == 0) return 1;
  return channels % 2 == 0 ? 2 : 4;
}

unsigned run_samples(unsigned channels) {
  return channels <= 1 ? 2 : 4;
}

}  // namespace

std::size_t lpcm_group_bytes(unsigned bits, unsigned channels) {
  if (bits != 20 && bits != 24) return 2;
  return std::size_t{group_frames(channels)} * channels * bits / 8;
}

std::size_t wav_group_bytes(unsigned channels) {
  return std::size_t{group_frames(channels)} * channels * 3;
}

void convert_lpcm_group(const std::uint8_t* in, std::uint8_t* out, unsigned bits,
                        unsigned channels) {
  const unsigned samples = group_frames(channels) * channels;
  const unsigned run = run_samples(channels);
  const unsigned run_bytes = run * bits / 8;
  for (unsigned k = 0; k < samples; k += run) {
    const std::uint8_t* high = in + std::size_t{k / run} * run_bytes;
    const std::uint8_t* low = high + 2 * run;
    for (unsigned j = 0; j < run; ++j) {
      std::uint8_t lo;
      if (bits == 24)
        lo = low[j];
      else
        lo = static_cast<std::uint8_t>(j % 2 == 0 ? low[j / 2] & 0xF0 : low[j / 2] << 4);
      std::uint8_t* o = out + 3 * std::size_t{k + j};
      o[0] = lo;
      o[1] = high[2 * j + 1];
      o[2] = high[2 * j];
    }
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
