// Audio extraction: every audio stream to a file of its own, in one pass.
#include <array>
#include <cstring>
#include <optional>

#include "demux/audio_frames.h"
#include "demux/extract.h"
#include "demux/extract_output.h"
#include "demux/extractor.h"
#include "demux/lpcm.h"
#include "demux/payload.h"
#include "platform/format.h"
#include "stream/sector.h"

namespace quillon {

namespace {

// A slot per kind and stream number: AC-3 0x80 and MPEG audio 0xC0 are two
// streams, and one file for both would corrupt both.
struct AudioSlot {
  enum class State { unseen, writing, skipped } state = State::unseen;
  ExtractOutput out;
  bool wav = false;
  bool tail_done = false;  // the part's end is reached in the cells after it
  LpcmConverter lpcm;
  // A title's coded audio is written in whole frames, cut at the part's end.
  std::optional<WholeFrames> frames;
};

// The Save As filter of each audio kind; the default name is audioNN.EXT with
// the kind's extension.
const char* audio_filter(StreamKind k) {
  switch (k) {
    case StreamKind::ac3:
      return "AC3 Audio (*.AC3)|*.AC3|";
    case StreamKind::lpcm:
      return "PCM Audio (*.WAV)|*.WAV|";
    case StreamKind::dts:
      return "DTS Audio (*.DTS)|*.DTS|";
    default:
      return "MPEG Audio (*.MPA)|*.MPA|";
  }
}

constexpr std::size_t kSlots = 32;

std::size_t slot_index(StreamKind k, unsigned n) {
  unsigned kind = k == StreamKind::ac3    ? 0
                  : k == StreamKind::lpcm ? 1
                  : k == StreamKind::dts  ? 2
                                          : 3;
  return kind * 8 + n;
}

void put_le16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put_le32(std::uint8_t* p, std::uint32_t v) {
  put_le16(p, static_cast<std::uint16_t>(v));
  put_le16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

std::array<std::uint8_t, 44> wav_header(const LpcmFormat& f) {
  std::array<std::uint8_t, 44> h{};
  std::uint16_t align = static_cast<std::uint16_t>(f.channels * (f.bits_per_sample == 16 ? 2 : 3));
  std::memcpy(&h[0], "RIFF", 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  put_le32(&h[16], 16);
  put_le16(&h[20], 1);
  put_le16(&h[22], f.channels);
  put_le32(&h[24], f.sample_rate);
  put_le32(&h[28], f.sample_rate * align);
  put_le16(&h[32], align);
  put_le16(&h[34], f.bits_per_sample);
  std::memcpy(&h[36], "data", 4);
  return h;
}

// The WAV sizes of every slot that can still be written, whichever way the run ended.
void patch_wav_sizes(std::array<AudioSlot, kSlots>& slots) {
  for (AudioSlot& slot : slots) {
    if (!slot.out.is_open() || !slot.wav) continue;
    slot.out.flush();
    // What reached the file, so a file cut by a failed write still plays to its end.
    std::uint64_t bytes = slot.out.size() >= 44 ? slot.out.size() - 44 : 0;
    std::uint32_t data =
        bytes > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : static_cast<std::uint32_t>(bytes);
    if (slot.out.patch_le32(4, data + 36)) slot.out.patch_le32(40, data);
  }
}

class AudioExtractor final : public Extractor {
 public:
  AudioExtractor(Session& s, NamedAudio* named)
      : s_(s), named_(named), previous_(s.shell.cursor()) {}

  bool take(RecordScan& scan) override {
    std::uint32_t t = scan.type();
    const bool tail = named_ && scan.piece() >= named_->tail_from;
    if (tail && t == sector_navigation && !tail_end_) {
      // The first navigation pack after the part starts presenting at the part's end.
      if (auto ptm = navigation_start_ptm(scan.record())) tail_end_ = *ptm;
      return true;
    }
    if (t != sector_ac3 && t != sector_pcm && t != sector_mpeg_audio && t != sector_dts)
      return true;
    std::span<std::uint8_t> rec = scan.record();
    AudioPayload p = locate_audio_payload(rec);
    // A stream id beyond 0xC7, or a sub-stream the payload walk does not confirm: not ours.
    if (!p.found || stream_kind_row(p.kind).sector_type != t) return true;
    if (!s_.demux.wanted(p.stream_id)) return true;
    found_ = true;
    AudioSlot& slot = slots_[slot_index(p.kind, p.stream_number)];
    if (slot.state == AudioSlot::State::skipped) return true;
    // Only a title's run times its audio.
    const auto pts = named_ ? record_pts(rec) : decltype(record_pts(rec)){};
    if (tail) {
      // Only streams of the part, up to the first frame (LPCM: packet) timed at its end or later.
      if (slot.state != AudioSlot::State::writing || slot.tail_done || !tail_end_) return true;
      if (!slot.frames && pts && *pts >= *tail_end_) {
        slot.tail_done = true;
        return true;
      }
    }
    if (slot.state == AudioSlot::State::unseen) {
      std::optional<std::string> path;
      if (named_) {
        path = named_->path_for(p.stream_id);
        if (!path) {
          slot.state = AudioSlot::State::skipped;
          return true;
        }
        named_->paths[p.stream_id] = *path;
      } else {
        const std::string name =
            format("audio%02d.%s", p.stream_number, stream_kind_row(p.kind).extension);
        path = choose_output_file(s_, audio_filter(p.kind), name, name);
        if (!path) return false;
      }
      if (!cursor_set_) {
        previous_ = s_.shell.set_cursor(Cursor::wait);
        cursor_set_ = true;
      } else {
        s_.shell.set_cursor(Cursor::wait);
      }
      Created c = create_output_file(s_, *path, slot.out, previous_);
      if (c == Created::kept) {
        slot.state = AudioSlot::State::skipped;
        return true;
      }
      if (c == Created::failed) return false;
      slot.state = AudioSlot::State::writing;
      if (named_ && p.kind != StreamKind::lpcm) slot.frames.emplace(p.kind);
      if (p.kind == StreamKind::lpcm) {
        LpcmFormat f = read_lpcm_format(rec);
        slot.wav = true;
        slot.lpcm.set_format(f.bits_per_sample, f.channels);
        auto header = wav_header(f);
        check(slot, slot.out.write(header));
        if (slot.state != AudioSlot::State::writing) return true;
      }
    }
    if (p.overruns) note_overrun(s_, scan.notes, scan, p.stream_id);
    if (named_ && pts && !named_->first_pts.count(p.stream_id))
      named_->first_pts[p.stream_id] = *pts;
    std::span<std::uint8_t> payload = rec.subspan(p.offset, p.length);
    if (slot.frames) {
      Bytes whole =
          slot.frames->take(payload, pts, tail ? tail_end_ : std::optional<std::uint64_t>());
      if (!whole.empty()) check(slot, slot.out.write(whole));
      if (slot.frames->ended()) slot.tail_done = true;
      return true;
    }
    check(slot, p.kind == StreamKind::lpcm ? slot.lpcm.feed(payload, slot.out)
                                           : slot.out.write_ref(payload));
    return true;
  }

  void flush() override {
    for (AudioSlot& slot : slots_)
      if (slot.out.is_open()) slot.out.flush();
  }

  void finish(RecordScan& scan, bool complete) override {
    if (!found_ && scan.at_end()) s_.app.listing.add_line("End of file, no audio sectors found!");
    patch_wav_sizes(slots_);
    std::vector<ExtractOutput*> outs;
    for (AudioSlot& slot : slots_) outs.push_back(&slot.out);
    finish_outputs(s_, outs, complete);
    // The wait cursor must not outlive the work.
    if (cursor_set_) s_.shell.set_cursor(previous_);
  }

 private:
  // A slot whose write failed is reported and closed; the other streams go on.
  void check(AudioSlot& slot, bool ok) {
    if (ok) return;
    report_write_failure(s_, slot.out);
    slot.state = AudioSlot::State::skipped;
  }

  Session& s_;
  NamedAudio* named_;
  std::array<AudioSlot, kSlots> slots_;
  Cursor previous_;
  bool cursor_set_ = false;
  bool found_ = false;
  std::optional<std::uint64_t> tail_end_;
};

}  // namespace

std::unique_ptr<Extractor> make_audio_extractor(Session& s, NamedAudio* named) {
  return std::make_unique<AudioExtractor>(s, named);
}

}  // namespace quillon
