// Audio extraction: every audio stream to a file of its own, in one pass.
#include <array>
#include <cstring>

#include "demux/extract.h"
#include "demux/extract_output.h"
#include "demux/lpcm.h"
#include "demux/payload.h"
#include "platform/format.h"
#include "stream/sector.h"

namespace quillon {

namespace {

constexpr std::size_t kAudioBuffer = 256 * 1024;

// A slot per kind and stream number: AC-3 0x80 and MPEG audio 0xC0 are two
// streams, and one file for both would corrupt both.
struct AudioSlot {
  ExtractOutput out;
  bool wav = false;
  LpcmConverter lpcm;
};

struct AudioKindInfo {
  std::uint32_t sector_type;
  const char* filter;
  const char* extension;  // of the default name, audioNN.EXT
};

const AudioKindInfo& kind_info(AudioKind k) {
  static const AudioKindInfo kAc3{sector_ac3, "AC3 Audio (*.AC3)|*.AC3|", "AC3"};
  static const AudioKindInfo kLpcm{sector_pcm, "PCM Audio (*.WAV)|*.WAV|", "WAV"};
  static const AudioKindInfo kMpeg{sector_mpeg_audio, "MPEG Audio (*.MPA)|*.MPA|", "MPA"};
  return k == AudioKind::ac3 ? kAc3 : k == AudioKind::lpcm ? kLpcm : kMpeg;
}

std::size_t slot_index(AudioKind k, unsigned n) {
  unsigned kind = k == AudioKind::ac3 ? 0 : k == AudioKind::lpcm ? 1 : 2;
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

// Closes every slot; WAV headers get their final sizes whichever way the run ended.
// False when a file could not be finished.
bool close_slots(Session& s, std::array<AudioSlot, 24>& slots, Cursor previous,
                 bool failure_reported) {
  bool ok = true;
  for (AudioSlot& slot : slots) {
    if (!slot.out.is_open()) continue;
    std::string path = slot.out.path();
    bool done = true;
    if (slot.wav) {
      std::uint64_t bytes = slot.lpcm.bytes_written();
      std::uint32_t data =
          bytes > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : static_cast<std::uint32_t>(bytes);
      done = slot.out.patch_le32(4, data + 36) && slot.out.patch_le32(40, data);
    }
    done = slot.out.close() && done;
    if (!done && ok && !failure_reported) report_write_failure(s, path, previous);
    ok = ok && done;
  }
  return ok;
}

}  // namespace

void extract_audio(Session& s) {
  std::array<AudioSlot, 24> slots;
  s.app.listing.clear();
  Cursor previous = s.shell.cursor();
  bool cursor_set = false;
  RecordScan scan(s, "Extracting audio");
  bool write_failed = false;
  std::string failed_path;
  while (scan.next()) {
    std::uint32_t t = scan.type();
    if (t == sector_illegal) {
      report_illegal_record(s, scan.address(), t, scan.record());
      break;
    }
    if (t != sector_ac3 && t != sector_pcm && t != sector_mpeg_audio) continue;
    std::span<std::uint8_t> rec = scan.record();
    AudioPayload p = locate_audio_payload(rec);
    // A stream id beyond 0xC7, or a sub-stream the payload walk does not confirm: not ours.
    if (p.kind == AudioKind::none || kind_info(p.kind).sector_type != t) continue;
    AudioSlot& slot = slots[slot_index(p.kind, p.stream_number)];
    if (!slot.out.is_open()) {
      const AudioKindInfo& info = kind_info(p.kind);
      auto path = choose_output_file(s, info.filter,
                                     format("audio%02d.%s", p.stream_number, info.extension));
      if (!path) break;
      if (!cursor_set) {
        previous = s.shell.set_cursor(Cursor::wait);
        cursor_set = true;
      } else {
        s.shell.set_cursor(Cursor::wait);
      }
      if (!create_output_file(s, *path, slot.out, kAudioBuffer, previous)) break;
      if (p.kind == AudioKind::lpcm) {
        LpcmFormat f = read_lpcm_format(rec);
        slot.wav = true;
        slot.lpcm.set_format(f.bits_per_sample, f.channels);
        auto header = wav_header(f);
        if (!slot.out.write(header)) {
          write_failed = true;
          failed_path = slot.out.path();
          break;
        }
      }
    }
    std::span<std::uint8_t> payload = rec.subspan(p.offset, p.length);
    bool ok =
        p.kind == AudioKind::lpcm ? slot.lpcm.feed(payload, slot.out) : slot.out.write(payload);
    if (!ok) {
      write_failed = true;
      failed_path = slot.out.path();
      break;
    }
  }
  if (scan.read_failed()) report_read_failure(s, scan.address());
  if (write_failed) report_write_failure(s, failed_path, previous);
  close_slots(s, slots, previous, write_failed);
  // The wait cursor must not outlive the work.
  if (cursor_set) s.shell.set_cursor(previous);
}

}  // namespace quillon
