// Video extraction: all video to one file, or split into stills at sequence end codes.
#include <algorithm>
#include <vector>

#include "demux/extract.h"
#include "demux/extract_output.h"
#include "demux/payload.h"
#include "platform/format.h"
#include "stream/sector.h"

namespace quillon {

namespace {

constexpr const char* kVideoFilter = "MPEG Video(*.M2V)|*.M2V|";

// Finds sequence end codes (00 00 01 B7) in a stream of payloads, also one that
// straddles two payloads: for each payload, the offsets just past each end code
// that completes in it.
class EndCodeFinder {
 public:
  std::vector<std::size_t> ends_in(Bytes payload) {
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < payload.size(); ++i) {
      window_ = window_ << 8 | payload[i];
      if (window_ == 0x000001B7) ends.push_back(i + 1);
    }
    return ends;
  }

 private:
  std::uint32_t window_ = 0xFFFFFFFF;
};

void run_video(Session& s, bool stills) {
  s.app.listing.clear();
  ExtractOutput out;
  Cursor previous = s.shell.cursor();
  bool found = false;
  bool stopped = false;
  bool chosen = false;
  bool skipping = false;  // the current still's file exists and is kept
  std::string path;
  std::string base;
  // Wider than the names' four digits, so no file of the run is named twice.
  std::uint64_t counter = 1;
  auto still_name = [&]() {
    return format("%s%04llu.m2v", base.c_str(), static_cast<unsigned long long>(counter++));
  };
  ScanNotes notes;
  EndCodeFinder finder;
  RecordScan scan(s, stills ? "Extracting MPEG stills" : "Extracting video");
  scan.on_refill([&] {
    if (out.is_open()) out.flush();
  });
  // Opens the next output when there is a byte for it, so no empty file
  // follows the last still. False when the run has to stop.
  auto ensure_open = [&]() {
    if (out.is_open() || skipping) return true;
    Created c = create_output_file(s, stills ? still_name() : path, out, previous);
    if (c == Created::failed) return false;
    if (c == Created::kept) {
      if (!stills) return false;
      skipping = true;
    }
    return true;
  };
  auto write = [&](Bytes part) {
    if (part.empty()) return true;
    if (!ensure_open()) return false;
    if (skipping) return true;
    if (out.write_ref(part)) return true;
    report_write_failure(s, out);
    return false;
  };
  while (scan.next()) {
    std::uint32_t t = scan.type();
    if (t == sector_illegal) {
      if (pass_over_illegal(s, scan, notes)) continue;
      stopped = true;
      break;
    }
    if (t != sector_video) {
      // Padding and the other kinds are passed over; only an unknown code stops the run.
      if (t > sector_padding && found) {
        s.app.listing.add_line("Unknown sector type, aborting extract operation!");
        stopped = true;
        break;
      }
      continue;
    }
    found = true;
    if (!chosen) {
      auto chosen_path =
          choose_output_file(s, kVideoFilter, "", stills ? "stills.M2V" : "video.M2V");
      if (!chosen_path) {
        stopped = true;
        break;
      }
      chosen = true;
      previous = s.shell.set_cursor(Cursor::wait);
      path = *chosen_path;
      if (stills) base = numbered_base_name(path);
    }
    VideoPayload p = locate_video_payload(scan.record());
    if (p.overruns) note_overrun(s, notes, scan, 0xE0);
    Bytes payload = Bytes(scan.record()).subspan(p.offset, p.length);
    if (!stills) {
      if (!write(payload)) {
        stopped = true;
        break;
      }
      continue;
    }
    // Each still ends at the byte after its sequence end code, wherever that lies.
    std::size_t from = 0;
    bool ok = true;
    for (std::size_t end : finder.ends_in(payload)) {
      ok = write(payload.subspan(from, end - from));
      if (!ok) break;
      from = end;
      if (out.is_open()) finish_outputs(s, {&out}, true);
      skipping = false;
    }
    if (!ok || !write(payload.subspan(from))) {
      stopped = true;
      break;
    }
  }
  report_scan_end(s, scan, notes);
  if (!found && scan.at_end()) s.app.listing.add_line("End of file, no video sectors found!");
  finish_outputs(s, {&out}, scan.at_end() && !stopped);
  if (chosen) s.shell.set_cursor(previous);
}

}  // namespace

void extract_video(Session& s) {
  run_video(s, false);
}

void extract_stills(Session& s) {
  run_video(s, true);
}

}  // namespace quillon
