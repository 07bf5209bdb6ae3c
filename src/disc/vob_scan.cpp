#include "disc/vob_scan.h"

#include <algorithm>

#include "dvd/stream_kinds.h"
#include "platform/bytes.h"
#include "stream/audio_headers.h"
#include "stream/pes_packet.h"
#include "stream/sector.h"

namespace quillon {

namespace {

// A navigation pack as authoring tools lay it out: pack header, system header,
// the PCI packet at 0x26 and the DSI packet at 0x400.
constexpr std::size_t kPciPacket = 0x26, kPci = 0x2D, kDsiPacket = 0x400, kDsi = 0x407;
constexpr std::size_t kSearchInfo = kDsi + 234;  // after the general, seamless and angle parts

bool is_nav(const ByteReader& r) {
  return r.u32_at(kPciPacket) == 0x000001BF && r.u8_at(kPciPacket + 6) == 0 &&
         r.u32_at(kDsiPacket) == 0x000001BF && r.u8_at(kDsiPacket + 6) == 1;
}

NavPack read_nav(const ByteReader& r, std::uint32_t sector) {
  NavPack n;
  n.sector = sector;
  n.own_sector = r.u32_at(kDsi + 4);
  n.vobu_end = r.u32_at(kDsi + 8);
  n.vob_id = r.u16_at(kDsi + 24);
  n.cell_id = r.u8_at(kDsi + 27);
  bool highlight = r.u16_at(kPci + 96) != 0;
  n.buttons = highlight ? r.u8_at(kPci + 113) : 0;
  n.next_vobu = r.u32_at(kSearchInfo + 4 + 19 * 4);
  n.prev_vobu = r.u32_at(kSearchInfo + 4 + 19 * 4 + 4);
  return n;
}

std::size_t find_code(const ByteReader& r, std::size_t from, std::size_t end,
                      std::initializer_list<std::uint8_t> code) {
  for (std::size_t i = from; i + code.size() <= end; ++i) {
    std::size_t k = 0;
    for (std::uint8_t c : code) {
      if (r.u8_at(i + k) != c) break;
      ++k;
    }
    if (k == code.size()) return i;
  }
  return end;
}

void take(const std::optional<AudioFrame>& f, StreamHeader& h) {
  h.sample_rate = f->sample_rate;
  h.channels = f->channels;
  h.bit_rate = f->bit_rate;
}

// The first frame of an AC-3 or DTS packet: where its first access unit pointer
// says, or else the first that begins after the private header.
template <typename Find>
bool private_frame(Bytes packet, std::size_t sub, Find find, StreamHeader& h) {
  ByteReader r(packet);
  std::size_t pointer = r.u16_at(sub + 2), after = sub + 4;
  std::optional<AudioFrame> f;
  if (pointer > 0 && sub + 3 + pointer < packet.size()) f = find(packet, sub + 3 + pointer);
  if (!f) f = find(packet, after);
  if (f) take(f, h);
  return f.has_value();
}

bool lpcm_header(const ByteReader& r, std::size_t sub, std::size_t end, StreamHeader& h) {
  if (sub + 6 > end) return false;
  std::uint8_t v = r.u8_at(sub + 5);
  h.bits = 16 + 4 * (v >> 6);
  h.sample_rate = ((v >> 4) & 3) == 1 ? 96000 : 48000;
  h.channels = (v & 7) + 1;
  return true;
}

bool sequence_header(const ByteReader& r, std::size_t from, std::size_t end, StreamHeader& h) {
  std::size_t at = find_code(r, from, end, {0, 0, 1, 0xB3});
  if (at + 8 > end) return false;
  h.width = (r.u8_at(at + 4) << 4) | (r.u8_at(at + 5) >> 4);
  h.height = ((r.u8_at(at + 5) & 0xF) << 8) | r.u8_at(at + 6);
  h.aspect = r.u8_at(at + 7) >> 4;
  h.frame_rate = r.u8_at(at + 7) & 0xF;
  return true;
}

// The streams of one pack: which it carries, and the first header of each.
void note_streams(const ByteReader& r, Bytes rec, VobStreams& vob) {
  PesPacket p = first_pes_packet(rec);
  if (p.stream_id == 0 || p.header_end >= p.end) return;
  int id = p.stream_id;
  std::size_t from = p.header_end;
  if (id == 0xBD) {
    id = r.u8_at(from);
    ++from;
  } else if (id != 0xE0 && (id < 0xC0 || id > 0xC7)) {
    return;
  }
  vob.present[static_cast<std::size_t>(id)] = true;
  if (vob.headers.count(id)) return;
  StreamHeader h;
  bool found = false;
  Bytes packet = rec.first(p.end);
  const StreamKindRow* kind = id == 0xE0 ? nullptr : any_stream_kind(static_cast<std::uint8_t>(id));
  if (id == 0xE0) {
    found = sequence_header(r, from, p.end, h);
  } else if (kind && kind->kind == StreamKind::ac3) {
    found = private_frame(packet, from - 1, find_ac3_frame, h);
  } else if (kind && kind->kind == StreamKind::dts) {
    found = private_frame(packet, from - 1, find_dts_frame, h);
  } else if (kind && kind->kind == StreamKind::lpcm) {
    found = lpcm_header(r, from - 1, p.end, h);
  } else if (kind && kind->kind == StreamKind::mpeg_audio) {
    auto f = find_mpeg_audio_frame(packet, from);
    if (f) take(f, h);
    found = f.has_value();
  }
  if (found) vob.headers[id] = h;
}

}  // namespace

std::optional<NavPack> read_nav_pack(std::span<const std::uint8_t, 2048> bytes,
                                     std::uint32_t sector) {
  ByteReader r(bytes);
  if (!is_nav(r)) return std::nullopt;
  return read_nav(r, sector);
}

const NavPack* VobScan::nav_at(std::uint64_t sector) const {
  if (sector >= nav.size() || !nav[sector]) return nullptr;
  auto it = std::lower_bound(navs.begin(), navs.end(), sector,
                             [](const NavPack& n, std::uint64_t s) { return n.sector < s; });
  return it != navs.end() && it->sector == sector ? &*it : nullptr;
}

VobScan scan_vobs(const VobSpace& space, const std::function<bool(std::uint64_t)>& step) {
  VobScan scan;
  scan.sectors = space.sectors();
  scan.nav.assign(scan.sectors, false);
  // A mebibyte at a time: one read per block, never one per sector; no more
  // than the space holds (a menu of a few sectors takes a few sectors).
  constexpr std::size_t kBlock = 512;
  std::vector<std::uint8_t> block(
      static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, scan.sectors)) * 2048);
  VobStreams* vob = &scan.vobs[0];
  for (std::uint64_t first = 0; first < scan.sectors;) {
    std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, scan.sectors - first));
    std::size_t got = space.read_sectors(first, std::span(block).first(want * 2048));
    for (std::size_t i = 0; i < got; ++i) {
      Bytes rec = Bytes(block).subspan(i * 2048, 2048);
      ByteReader r(rec);
      if (r.u32_at(0) != kPackStartCode) continue;
      auto sector = static_cast<std::uint32_t>(first + i);
      if (is_nav(r)) {
        scan.nav[sector] = true;
        scan.navs.push_back(read_nav(r, sector));
        vob = &scan.vobs[scan.navs.back().vob_id];
        continue;
      }
      if (is_scrambled(rec)) scan.scrambled = true;
      note_streams(r, rec, *vob);
    }
    if (got < want) {
      // A sector that can not be read is passed over; the rest is still read.
      scan.unread += 1;
      first += got + 1;
    } else {
      first += got;
    }
    if (step && !step(first)) {
      scan.stopped = first < scan.sectors;
      break;
    }
  }
  return scan;
}

}  // namespace quillon
