#include "demux/extractor.h"

#include <vector>

#include "stream/pes_packet.h"
#include "stream/sector.h"

namespace quillon {

void run_extractors(Session& s, RecordScan& scan, std::span<Extractor* const> extractors) {
  std::vector<Extractor*> running(extractors.begin(), extractors.end());
  // A file of another kind would stop the run at its first record with a
  // dump of it: one line says what it is instead, before anything is written.
  if (std::string why = scan.form_problem(); !why.empty()) {
    s.demux.file_error_reported = true;
    s.shell.message_box(why, "File format error!", MessageType::ok);
    for (Extractor* e : running) e->finish(scan, false);
    return;
  }
  // Each extractor sets the wait cursor when it has its output; the one from
  // before the run comes back when all of them are done.
  Cursor before = s.shell.cursor();
  scan.on_refill([&] {
    for (Extractor* e : running) e->flush();
  });
  ScanNotes& notes = scan.notes;
  bool stopped = false;
  while (!running.empty() && scan.next()) {
    // Encrypted payloads would be written out as noise: said once, and the run stops.
    if (is_scrambled(scan.record())) {
      if (!s.stream.encrypted_reported)
        s.shell.message_box(kEncryptedVobs, kEncryptedCaption, MessageType::ok);
      s.stream.encrypted_reported = true;
      s.demux.file_error_reported = true;
      stopped = true;
      break;
    }
    if (scan.type() == sector_illegal) {
      if (pass_over_illegal(s, scan, notes)) continue;
      stopped = true;
      break;
    }
    for (std::size_t i = 0; i < running.size();) {
      if (running[i]->take(scan)) {
        ++i;
        continue;
      }
      running[i]->finish(scan, false);
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  report_scan_end(s, scan, notes);
  bool complete = scan.at_end() && !stopped;
  for (Extractor* e : running) e->finish(scan, complete);
  scan.on_refill(nullptr);
  if (s.shell.cursor() != before) s.shell.set_cursor(before);
}

}  // namespace quillon
