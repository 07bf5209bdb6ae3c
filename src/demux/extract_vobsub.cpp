// Sub-picture streams as VobSub: each stream's packs copied whole into its .sub
// file, and one .idx line per unit with its time in the title and its position
// in the .sub.
#include <array>
#include <cstring>

#include "demux/extract_output.h"
#include "demux/extractor.h"
#include "demux/payload.h"
#include "dvd/attributes.h"
#include "platform/format.h"
#include "stream/sector.h"

namespace quillon {

namespace {

constexpr std::size_t kMostSequences = 64;

// Whether a unit's display control sequences hold a forced start (command 0x00).
bool unit_forced(Bytes unit) {
  ByteReader r(unit);
  std::size_t dcsq = r.u16_at(2);
  for (std::size_t n = 0; n < kMostSequences && r.has(dcsq, 4); ++n) {
    std::size_t next = r.u16_at(dcsq + 2);
    std::size_t p = dcsq + 4;
    while (r.has(p, 1)) {
      std::uint8_t c = r.u8_at(p);
      if (c == 0x00) return true;
      if (c == 0xFF) break;
      static constexpr std::uint8_t kParams[7] = {0, 0, 0, 2, 2, 6, 4};
      if (c < 7) {
        p += 1u + kParams[c];
      } else if (c == 0x07 && r.has(p + 1, 2)) {
        std::size_t size = r.u16_at(p + 1);
        if (size < 2) break;
        p += 1 + size;
      } else {
        break;
      }
    }
    if (next <= dcsq) break;
    dcsq = next;
  }
  return false;
}

class VobSubExtractor final : public Extractor {
 public:
  VobSubExtractor(Session& s, std::vector<VobSubStream>& streams, const TitleClock& clock)
      : s_(s), clock_(clock), streams_(streams), state_(streams.size()) {}

  bool take(RecordScan& scan) override {
    if (scan.piece() >= clock_.piece_cell.size()) return true;
    std::size_t cell = clock_.piece_cell[scan.piece()];
    if (cell != cell_ || !cell_seen_) {
      cell_ = cell;
      cell_seen_ = true;
      has_base_ = false;
    }
    std::span<std::uint8_t> rec = scan.record();
    if (scan.type() == sector_navigation && !has_base_) {
      // The first navigation pack of the cell: its start time.
      if (auto ptm = navigation_start_ptm(rec)) {
        base_ = *ptm;
        has_base_ = true;
      }
      return true;
    }
    if (scan.type() != sector_subpicture) return true;
    SubpicturePayload p = locate_subpicture_payload(rec);
    if (!p.found) return true;
    std::size_t i = 0;
    while (i < streams_.size() && streams_[i].id != p.substream_id) ++i;
    if (i == streams_.size()) return true;
    VobSubStream& vs = streams_[i];
    State& st = state_[i];
    if (st.dead) return true;
    if (!st.sub.is_open()) {
      if (!open(vs, st)) return true;
    }
    if (p.has_pts) {
      end_unit(vs, st);
      std::uint64_t pts = record_pts(rec).value_or(base_);
      if (!has_base_) {
        base_ = pts;
        has_base_ = true;
      }
      std::uint64_t start = cell_ < clock_.cell_start_ms.size() ? clock_.cell_start_ms[cell_] : 0;
      st.unit_ms = start + (pts >= base_ ? (pts - base_) / 90 : 0);
      st.unit_pos = st.sub_bytes;
      st.in_unit = true;
      st.unit.clear();
    }
    // The pack as it is, but for its sub-stream id: one stream per file is stream 0 of it.
    std::array<std::uint8_t, kRecordSize> pack{};
    std::memcpy(pack.data(), rec.data(), rec.size());
    if (p.offset >= 1) pack[p.offset - 1u] = 0x20;
    if (!st.sub.write(Bytes(pack.data(), rec.size()))) return fail(st, st.sub);
    st.sub_bytes += rec.size();
    if (st.in_unit && st.unit.size() + p.length <= kMostUnitBytes) {
      Bytes payload = Bytes(rec).subspan(p.offset, p.length);
      st.unit.insert(st.unit.end(), payload.begin(), payload.end());
    }
    return true;
  }

  void flush() override {
    for (State& st : state_) {
      if (st.sub.is_open()) st.sub.flush();
      if (st.idx.is_open()) st.idx.flush();
    }
  }

  void finish(RecordScan&, bool complete) override {
    std::vector<FinishingOutput> outs;
    for (std::size_t i = 0; i < streams_.size(); ++i) {
      State& st = state_[i];
      end_unit(streams_[i], st);
      // The .idx points into the .sub: one is finished only with the other.
      bool whole = complete && !st.sub.failed() && !st.idx.failed();
      outs.push_back({&st.sub, whole});
      outs.push_back({&st.idx, whole});
    }
    finish_outputs(s_, outs, complete);
  }

 private:
  static constexpr std::size_t kMostUnitBytes = 65536;
  struct State {
    ExtractOutput sub, idx;
    std::uint64_t sub_bytes = 0;
    bool in_unit = false;
    bool dead = false;
    std::uint64_t unit_ms = 0, unit_pos = 0;
    std::vector<std::uint8_t> unit;
  };

  bool open(VobSubStream& vs, State& st) {
    Cursor c = s_.shell.cursor();
    if (create_output_file(s_, vs.sub_path, st.sub, c) != Created::ok) {
      st.dead = true;
      return false;
    }
    if (create_output_file(s_, vs.idx_path, st.idx, c) != Created::ok) {
      // A .sub without its .idx is of no use: nothing is kept of it.
      st.sub.abandon();
      st.dead = true;
      return false;
    }
    st.unit.reserve(kMostUnitBytes);
    if (!st.idx.write(Bytes(reinterpret_cast<const std::uint8_t*>(vs.idx_header.data()),
                            vs.idx_header.size())))
      return fail(st, st.idx);
    return true;
  }

  void end_unit(VobSubStream& vs, State& st) {
    if (!st.in_unit || st.dead || !st.idx.is_open()) return;
    st.in_unit = false;
    bool forced = unit_forced(st.unit);
    std::string line;
    if (forced) line += "# forced\n";
    line += format("timestamp: %s, filepos: %09llx\n", format_clock(st.unit_ms, 2, ':').c_str(),
                   static_cast<unsigned long long>(st.unit_pos));
    if (!st.idx.write(Bytes(reinterpret_cast<const std::uint8_t*>(line.data()), line.size()))) {
      fail(st, st.idx);
      return;
    }
    ++vs.units;
    if (forced) ++vs.forced;
  }

  bool fail(State& st, ExtractOutput& out) {
    report_write_failure(s_, out);
    st.dead = true;
    return true;
  }

  Session& s_;
  const TitleClock& clock_;
  std::vector<VobSubStream>& streams_;
  std::vector<State> state_;
  std::size_t cell_ = 0;
  bool cell_seen_ = false;
  bool has_base_ = false;
  std::uint64_t base_ = 0;
};

}  // namespace

std::unique_ptr<Extractor> make_vobsub_extractor(Session& s, std::vector<VobSubStream>& streams,
                                                 const TitleClock& clock) {
  return std::make_unique<VobSubExtractor>(s, streams, clock);
}

}  // namespace quillon
