#pragma once
// The audio of a part of a title in whole frames. A pack's payload seldom
// begins or ends at a frame: the part's first pack starts with the end of a
// frame begun before the part, and a frame begun before the part's end goes on
// in the pack after it. Passed on as they lie, both are a cut frame at an end
// of the file, which decoders and muxers drop or choke on. This passes on
// whole frames only: what comes before the first frame is left out, each frame
// that begins before the part's end is kept whole, and one the stream leaves
// unfinished is never written.
#include <cstdint>
#include <optional>
#include <vector>

#include "dvd/stream_kinds.h"
#include "platform/bytes.h"

namespace quillon {

class WholeFrames {
 public:
  // kind: ac3, dts or mpeg_audio.
  explicit WholeFrames(StreamKind kind) : kind_(kind) {}

  // One pack's payload and the pack's PTS, which times the first frame that
  // begins in it; end, where known, is the part's end (90 kHz, as PTS): no
  // frame that begins at it or later is the part's. Gives the bytes that are
  // ready to write, whole frames, valid until the next call.
  Bytes take(Bytes payload, std::optional<std::uint64_t> pts, std::optional<std::uint64_t> end);
  // A frame at the part's end was met: nothing more is taken.
  bool ended() const { return ended_; }

 private:
  struct Mark {
    std::size_t at;  // where in pending_ the pack's payload began
    std::uint64_t pts;
  };
  // The frame whose header is at pending_[at], if it lies whole there.
  std::size_t frame_bytes(std::size_t at, int& samples, int& rate) const;
  // The first place where a frame begins that the one after it confirms (or
  // that the bytes end within); npos when there is none yet.
  std::size_t find_frame() const;
  // The time of a frame that begins at pending_[at]: the PTS of the pack it
  // begins in, if no frame began in that pack before it, else the frame before's end.
  std::optional<std::uint64_t> frame_time(std::size_t at);
  void drop_front(std::size_t n);

  StreamKind kind_;
  std::vector<std::uint8_t> pending_;  // bytes not yet passed on
  std::vector<std::uint8_t> ready_;
  std::vector<Mark> marks_;
  std::optional<std::uint64_t> next_time_;  // where the last frame passed on ends
  std::optional<std::uint64_t> head_time_;  // of the frame pending_ begins with
  bool head_timed_ = false;
  bool in_step_ = false;  // pending_ begins at a frame
  bool found_once_ = false;
  bool ended_ = false;
};

}  // namespace quillon
