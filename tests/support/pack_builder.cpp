#include "support/pack_builder.h"

#include <algorithm>
#include <cstring>

namespace quillon::test {

void put_scr(std::uint8_t* p, std::uint64_t base, std::uint32_t ext) {
  p[0] = static_cast<std::uint8_t>(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 0x03));
  p[1] = static_cast<std::uint8_t>(base >> 20);
  p[2] = static_cast<std::uint8_t>(0x04 | ((base >> 12) & 0xF8) | ((base >> 13) & 0x03));
  p[3] = static_cast<std::uint8_t>(base >> 5);
  p[4] = static_cast<std::uint8_t>(0x04 | ((base << 3) & 0xF8) | ((ext >> 7) & 0x03));
  p[5] = static_cast<std::uint8_t>(0x01 | ((ext << 1) & 0xFE));
}

void put_timestamp(std::uint8_t* p, std::uint8_t prefix, std::uint64_t v) {
  p[0] = static_cast<std::uint8_t>((prefix << 4) | ((v >> 29) & 0x0E) | 1);
  p[1] = static_cast<std::uint8_t>(v >> 22);
  p[2] = static_cast<std::uint8_t>(((v >> 14) & 0xFE) | 1);
  p[3] = static_cast<std::uint8_t>(v >> 7);
  p[4] = static_cast<std::uint8_t>(((v << 1) & 0xFE) | 1);
}

PackBuilder& PackBuilder::scr(std::uint64_t base, std::uint32_t ext) {
  scr_base_ = base;
  scr_ext_ = ext;
  return *this;
}
PackBuilder& PackBuilder::mux_rate(std::uint32_t rate) {
  mux_rate_ = rate;
  return *this;
}
PackBuilder& PackBuilder::system_header() {
  system_header_ = true;
  return *this;
}
PackBuilder& PackBuilder::pes(std::uint8_t id) {
  stream_id_ = id;
  return *this;
}
PackBuilder& PackBuilder::pts(std::uint64_t v) {
  pts_ = v;
  return *this;
}
PackBuilder& PackBuilder::dts(std::uint64_t v) {
  dts_ = v;
  return *this;
}
PackBuilder& PackBuilder::pes_extension(std::uint8_t flags, std::uint16_t pstd) {
  extension_ = {flags, pstd};
  return *this;
}
PackBuilder& PackBuilder::stuffing(int n) {
  stuffing_ = n;
  return *this;
}
PackBuilder& PackBuilder::substream(std::uint8_t id) {
  substream_ = id;
  return *this;
}
PackBuilder& PackBuilder::payload(std::vector<std::uint8_t> bytes) {
  payload_ = std::move(bytes);
  return *this;
}
PackBuilder& PackBuilder::start_code(std::uint32_t code) {
  start_code_ = code;
  return *this;
}

Record PackBuilder::build() const {
  Record r{};
  r[0] = static_cast<std::uint8_t>(start_code_ >> 24);
  r[1] = static_cast<std::uint8_t>(start_code_ >> 16);
  r[2] = static_cast<std::uint8_t>(start_code_ >> 8);
  r[3] = static_cast<std::uint8_t>(start_code_);
  put_scr(&r[4], scr_base_, scr_ext_);
  r[10] = static_cast<std::uint8_t>(mux_rate_ >> 14);
  r[11] = static_cast<std::uint8_t>(mux_rate_ >> 6);
  r[12] = static_cast<std::uint8_t>(((mux_rate_ << 2) & 0xFC) | 0x03);
  r[13] = 0xF8;
  std::size_t o = 14;
  if (system_header_) {
    // The system header of a navigation pack: rate bound 25200, four stream entries.
    const std::uint8_t sh[24] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4,
                                 0xE1, 0x04, 0xE1, 0xFF, 0xB9, 0xE0, 0xE8, 0xB8,
                                 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
    std::memcpy(&r[14], sh, sizeof sh);
    o = 38;
  }
  if (!stream_id_) return r;
  std::size_t start = o;
  r[o] = 0;
  r[o + 1] = 0;
  r[o + 2] = 1;
  r[o + 3] = *stream_id_;
  o += 6;
  if (*stream_id_ == 0xBF || *stream_id_ == 0xBE) {
    // Private stream 2 and padding carry no PES header extension.
  } else {
    r[o] = 0x81;
    std::uint8_t flags = 0;
    if (pts_) flags |= 0x80;
    if (pts_ && dts_) flags |= 0x40;
    if (extension_) flags |= 0x01;
    r[o + 1] = flags;
    std::size_t h = o + 3;
    if (pts_) {
      put_timestamp(&r[h], dts_ ? 3 : 2, *pts_);
      h += 5;
    }
    if (pts_ && dts_) {
      put_timestamp(&r[h], 1, *dts_);
      h += 5;
    }
    if (extension_) {
      r[h] = extension_->first;
      r[h + 1] = static_cast<std::uint8_t>(extension_->second >> 8);
      r[h + 2] = static_cast<std::uint8_t>(extension_->second);
      h += 3;
    }
    for (int i = 0; i < stuffing_; ++i) r[h++] = 0xFF;
    r[o + 2] = static_cast<std::uint8_t>(h - (o + 3));
    o = h;
  }
  if (substream_) r[o++] = *substream_;
  for (std::uint8_t b : payload_) {
    if (o >= r.size()) break;
    r[o++] = b;
  }
  // PES_packet_length covers the rest of the pack, as DVD packs fill their sector.
  std::size_t len = r.size() - (start + 6);
  r[start + 4] = static_cast<std::uint8_t>(len >> 8);
  r[start + 5] = static_cast<std::uint8_t>(len);
  return r;
}

Record move_packet(const Record& rec, std::size_t at) {
  Record r{};
  std::copy(rec.begin(), rec.begin() + 14, r.begin());
  r[13] = 0xF8;
  const std::size_t length = at - 20;
  const std::uint8_t sh[6] = {0x00,
                              0x00,
                              0x01,
                              0xBB,
                              static_cast<std::uint8_t>(length >> 8),
                              static_cast<std::uint8_t>(length)};
  std::copy(sh, sh + 6, r.begin() + 14);
  std::copy(rec.begin() + 14, rec.begin() + 14 + static_cast<std::ptrdiff_t>(r.size() - at),
            r.begin() + static_cast<std::ptrdiff_t>(at));
  const std::size_t packet = r.size() - at - 6;
  r[at + 4] = static_cast<std::uint8_t>(packet >> 8);
  r[at + 5] = static_cast<std::uint8_t>(packet);
  return r;
}

void end_packet_at(Record& rec, std::size_t at, std::size_t end) {
  const std::size_t length = end - at - 6;
  rec[at + 4] = static_cast<std::uint8_t>(length >> 8);
  rec[at + 5] = static_cast<std::uint8_t>(length);
  if (end + 6 > rec.size()) {
    std::fill(rec.begin() + static_cast<std::ptrdiff_t>(end), rec.end(), std::uint8_t{0});
    return;
  }
  const std::size_t pad = rec.size() - end - 6;
  const std::uint8_t h[6] = {
      0, 0, 1, 0xBE, static_cast<std::uint8_t>(pad >> 8), static_cast<std::uint8_t>(pad)};
  std::copy(h, h + 6, rec.begin() + static_cast<std::ptrdiff_t>(end));
  std::fill(rec.begin() + static_cast<std::ptrdiff_t>(end + 6), rec.end(), std::uint8_t{0xFF});
}

}  // namespace quillon::test
