// Video extraction: all video to one file, or split into stills at sequence end codes.
#include <algorithm>

#include "demux/extract.h"
#include "demux/extract_output.h"
#include "demux/payload.h"
#include "platform/format.h"
#include "stream/sector.h"

namespace quillon {

namespace {

constexpr std::size_t kVideoBuffer = 1024 * 1024;
constexpr std::size_t kStillBuffer = 1024 * 1024;
constexpr const char* kVideoFilter = "MPEG Video(*.M2V)|*.M2V|";

bool holds_sequence_end(Bytes payload) {
  static constexpr std::uint8_t kEnd[4] = {0x00, 0x00, 0x01, 0xB7};
  return std::search(payload.begin(), payload.end(), kEnd, kEnd + 4) != payload.end();
}

void run_video(Session& s, bool stills) {
  s.app.listing.clear();
  ExtractOutput out;
  Cursor previous = s.shell.cursor();
  bool found = false;
  bool write_failed = false;
  std::string base;
  // Wider than the names' four digits, so no file of the run is named twice.
  std::uint64_t counter = 1;
  auto still_name = [&]() {
    return format("%s%04llu.m2v", base.c_str(), static_cast<unsigned long long>(counter++));
  };
  RecordScan scan(s, stills ? "Extracting MPEG stills" : "Extracting video");
  while (scan.next()) {
    std::uint32_t t = scan.type();
    if (t == sector_illegal) {
      report_illegal_record(s, scan.address(), t, scan.record());
      break;
    }
    if (t != sector_video) {
      // Padding and the other kinds are passed over; only an unknown code stops the run.
      if (t > sector_padding && found) {
        s.app.listing.add_line("Unknown sector type, aborting extract operation!");
        break;
      }
      continue;
    }
    if (!found) {
      auto path = choose_output_file(s, kVideoFilter, "");
      if (!path) break;
      previous = s.shell.set_cursor(Cursor::wait);
      std::string name = *path;
      if (stills) {
        base = numbered_base_name(*path);
        name = still_name();
      }
      if (!create_output_file(s, name, out, stills ? kStillBuffer : kVideoBuffer, previous)) return;
      found = true;
    }
    VideoPayload p = locate_video_payload(scan.record());
    Bytes payload = Bytes(scan.record()).subspan(p.offset, p.length);
    if (!out.write(payload)) {
      write_failed = true;
      break;
    }
    if (stills && holds_sequence_end(payload)) {
      std::string done = out.path();
      if (!out.close()) {
        report_write_failure(s, done, previous);
        return;
      }
      if (!create_output_file(s, still_name(), out, kStillBuffer, previous)) return;
    }
  }
  if (scan.read_failed()) report_read_failure(s, scan.address());
  if (!found && scan.at_end()) s.app.listing.add_line("End of file, no audio sectors found!");
  if (found) {
    std::string path = out.path();
    if (!out.close() || write_failed) report_write_failure(s, path, previous);
    s.shell.set_cursor(previous);
  }
}

}  // namespace

void extract_video(Session& s) {
  run_video(s, false);
}

void extract_stills(Session& s) {
  run_video(s, true);
}

}  // namespace quillon
