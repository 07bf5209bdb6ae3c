#include "demux/audio_frames.h"

#include <algorithm>

#include "stream/audio_headers.h"

namespace quillon {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The bytes a header of the kind takes, as its reader needs them.
std::size_t header_bytes(StreamKind kind) {
  return kind == StreamKind::dts ? 11 : kind == StreamKind::ac3 ? 8 : 4;
}

}  // namespace

std::size_t WholeFrames::frame_bytes(std::size_t at, int& samples, int& rate) const {
  auto f = audio_frame_at(kind_, Bytes(pending_), at);
  if (!f || f->bytes < header_bytes(kind_) || f->sample_rate <= 0) return 0;
  samples = f->samples;
  rate = f->sample_rate;
  return f->bytes;
}

std::size_t WholeFrames::find_frame() const {
  const std::size_t header = header_bytes(kind_);
  for (std::size_t i = 0; i + header <= pending_.size(); ++i) {
    int samples = 0, rate = 0;
    const std::size_t n = frame_bytes(i, samples, rate);
    if (n == 0) continue;
    // Audio data is full of sync patterns: the frame after it must begin where it ends.
    if (i + n + header > pending_.size()) return i;
    if (frame_bytes(i + n, samples, rate) != 0) return i;
  }
  return kNone;
}

std::optional<std::uint64_t> WholeFrames::frame_time(std::size_t at) {
  std::optional<std::uint64_t> t = next_time_;
  while (!marks_.empty() && marks_.front().at <= at) {
    t = marks_.front().pts;
    marks_.erase(marks_.begin());
  }
  return t;
}

void WholeFrames::drop_front(std::size_t n) {
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
  for (Mark& m : marks_) m.at = m.at > n ? m.at - n : 0;
  // Of the packs that began in what is gone, only the last can time a frame:
  // bytes that hold no frame leave one mark, not one a pack.
  auto first_after =
      std::find_if(marks_.begin(), marks_.end(), [](const Mark& m) { return m.at > 0; });
  if (first_after - marks_.begin() > 1) marks_.erase(marks_.begin(), first_after - 1);
}

Bytes WholeFrames::take(Bytes payload, std::optional<std::uint64_t> pts,
                        std::optional<std::uint64_t> end) {
  ready_.clear();
  if (ended_) return {};
  if (pts) marks_.push_back(Mark{pending_.size(), *pts});
  pending_.insert(pending_.end(), payload.begin(), payload.end());
  const std::size_t header = header_bytes(kind_);
  // Bytes that are no frame: left out before the first frame (the end of one
  // begun before the part); passed on as they are once frames were found, so a
  // damaged stream keeps what it had.
  auto pass = [&](std::size_t n) {
    if (found_once_)
      ready_.insert(ready_.end(), pending_.begin(),
                    pending_.begin() + static_cast<std::ptrdiff_t>(n));
    drop_front(n);
  };
  for (;;) {
    if (!in_step_) {
      const std::size_t at = find_frame();
      if (at == kNone) {
        // The last bytes may still be the start of a header.
        pass(pending_.size() - std::min(pending_.size(), header - 1));
        break;
      }
      pass(at);
      int samples = 0, rate = 0;
      const std::size_t n = frame_bytes(0, samples, rate);
      // Not confirmed yet by the frame after it.
      if (n + header > pending_.size()) break;
      in_step_ = true;
      found_once_ = true;
      head_timed_ = false;
    }
    if (pending_.size() < header) break;
    int samples = 0, rate = 0;
    const std::size_t n = frame_bytes(0, samples, rate);
    if (n == 0) {
      in_step_ = false;
      pass(1);
      continue;
    }
    if (!head_timed_) {
      head_time_ = frame_time(0);
      head_timed_ = true;
    }
    if (end && head_time_ && *head_time_ >= *end) {
      ended_ = true;
      pending_.clear();
      marks_.clear();
      break;
    }
    if (pending_.size() < n) break;
    ready_.insert(ready_.end(), pending_.begin(),
                  pending_.begin() + static_cast<std::ptrdiff_t>(n));
    drop_front(n);
    if (head_time_)
      next_time_ = *head_time_ +
                   static_cast<std::uint64_t>(samples) * 90000u / static_cast<std::uint64_t>(rate);
    head_timed_ = false;
  }
  return Bytes(ready_);
}

}  // namespace quillon
