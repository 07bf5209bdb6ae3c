// Video extraction: all video to one file, or split into stills at sequence end codes.
#include <algorithm>
#include <vector>

#include "demux/extract.h"
#include "demux/extract_output.h"
#include "demux/extractor.h"
#include "demux/payload.h"
#include "platform/format.h"
#include "stream/sector.h"

namespace quillon {

namespace {

// Finds the ends of stills in a stream of payloads: each sequence end code (00
// 00 01 B7) with a picture header (00 00 01 00) before it since the last end
// found, also where a start code straddles two payloads. For each payload, the
// offsets just past each such end code that completes in it. A still is a
// picture: end codes with no picture between them make no files.
class EndCodeFinder {
 public:
  std::vector<std::size_t> ends_in(Bytes payload) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < payload.size(); ++i) {
      window_ = window_ << 8 | payload[i];
      if (window_ == 0x00000100) {
        picture_ = true;
      } else if (window_ == 0x000001B7 && picture_) {
        ends.push_back(i + 1);
        picture_ = false;
      }
    }
    return ends;
  }

 private:
  std::uint32_t window_ = 0xFFFFFFFF;
  bool picture_ = false;  // since the last end
};

class VideoExtractor final : public Extractor {
 public:
  VideoExtractor(Session& s, bool stills, NamedVideo* named)
      : s_(s), stills_(stills), named_(named), previous_(s.shell.cursor()) {}

  bool take(RecordScan& scan) override {
    if (named_ && scan.piece() >= named_->tail_from) return true;
    std::uint32_t t = scan.type();
    if (t != sector_video) {
      // Padding and the other kinds are passed over; only an unknown code stops the run.
      if (t > sector_padding && found_) {
        s_.app.listing.add_line("Unknown sector type, aborting extract operation!");
        return false;
      }
      return true;
    }
    found_ = true;
    if (!chosen_) {
      auto chosen_path =
          named_ ? std::optional<std::string>(named_->path)
                 : choose_output_file(s_, kVideoFilter, "", stills_ ? "stills.M2V" : "video.M2V");
      if (!chosen_path) return false;
      if (named_) named_->begun = true;
      chosen_ = true;
      previous_ = s_.shell.set_cursor(Cursor::wait);
      path_ = *chosen_path;
      if (stills_) base_ = numbered_base_name(path_);
    }
    if (named_ && !named_->first_pts) named_->first_pts = record_pts(scan.record());
    VideoPayload p = locate_video_payload(scan.record());
    if (p.overruns) note_overrun(s_, scan.notes, scan, 0xE0);
    Bytes payload = Bytes(scan.record()).subspan(p.offset, p.length);
    if (!stills_) return write(payload);
    // Each still ends at the byte after its sequence end code, wherever that lies.
    std::size_t from = 0;
    for (std::size_t end : finder_.ends_in(payload)) {
      if (!write(payload.subspan(from, end - from))) return false;
      from = end;
      if (out_.is_open()) finish_outputs(s_, {&out_}, true);
      skipping_ = false;
    }
    return write(payload.subspan(from));
  }

  void flush() override {
    if (out_.is_open()) out_.flush();
  }

  void finish(RecordScan& scan, bool complete) override {
    if (!found_ && scan.at_end()) s_.app.listing.add_line("End of file, no video sectors found!");
    finish_outputs(s_, {&out_}, complete);
    if (chosen_) s_.shell.set_cursor(previous_);
  }

 private:
  std::string still_name() {
    return format("%s%04llu.m2v", base_.c_str(), static_cast<unsigned long long>(counter_++));
  }
  // Opens the next output when there is a byte for it, so no empty file
  // follows the last still. False when the run has to stop.
  bool ensure_open() {
    if (out_.is_open() || skipping_) return true;
    Created c = create_output_file(s_, stills_ ? still_name() : path_, out_, previous_);
    if (c == Created::failed) return false;
    if (c == Created::kept) {
      if (!stills_) return false;
      skipping_ = true;
    }
    return true;
  }
  bool write(Bytes part) {
    if (part.empty()) return true;
    if (!ensure_open()) return false;
    if (skipping_) return true;
    if (out_.write_ref(part)) return true;
    report_write_failure(s_, out_);
    return false;
  }

  Session& s_;
  bool stills_;
  NamedVideo* named_;
  ExtractOutput out_;
  Cursor previous_;
  bool found_ = false;
  bool chosen_ = false;
  bool skipping_ = false;  // the current still's file exists and is kept
  std::string path_;
  std::string base_;
  // Wider than the names' four digits, so no file of the run is named twice.
  std::uint64_t counter_ = 1;
  EndCodeFinder finder_;
};

}  // namespace

std::unique_ptr<Extractor> make_video_extractor(Session& s, bool stills, NamedVideo* named) {
  return std::make_unique<VideoExtractor>(s, stills, named);
}

}  // namespace quillon
