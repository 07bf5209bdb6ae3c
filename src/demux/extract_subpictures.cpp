// Sub-picture extraction: each unit, gathered from its packets, to a numbered file.
#include <array>

#include "demux/extract.h"
#include "demux/extract_output.h"
#include "demux/payload.h"
#include "platform/format.h"
#include "stream/sector.h"

namespace quillon {

namespace {

constexpr std::size_t kUnitBuffer = 64 * 1024;

// One unit open per stream: a continuation packet belongs to the unit its own
// stream began last, not to whichever stream came last, or both units break.
struct SubpictureStream {
  ExtractOutput out;
  std::uint64_t counter = 1;  // wider than the names' four digits
  bool written = false;
};

}  // namespace

void extract_subpictures(Session& s) {
  s.app.listing.clear();
  std::array<SubpictureStream, 16> streams;
  Cursor previous = s.shell.cursor();
  bool found = false;
  bool first_file = true;
  bool stopped = false;
  std::string base;
  auto open_next = [&](SubpictureStream& st, unsigned number) {
    // The first file of the run has the upper-case extension, every later one lower case.
    std::string name =
        format("%s%02u%04llu.%s", base.c_str(), number,
               static_cast<unsigned long long>(st.counter++), first_file ? "SUP" : "sup");
    first_file = false;
    return create_output_file(s, name, st.out, kUnitBuffer, previous);
  };
  RecordScan scan(s, "Extracting sub-pictures");
  while (scan.next()) {
    std::uint32_t t = scan.type();
    if (t == sector_illegal) {
      report_illegal_record(s, scan.address(), t, scan.record());
      break;
    }
    if (t != sector_subpicture) {
      if (t > sector_padding && found) {
        s.app.listing.add_line("Unknown sector type, aborting extract operation!");
        break;
      }
      continue;
    }
    SubpicturePayload p = locate_subpicture_payload(scan.record());
    if (!p.found || p.substream_id < 0x20 || p.substream_id > 0x2F) continue;
    if (!found) {
      auto path = choose_output_file(s, "SubPicture(*.SUP)|*.SUP|", "");
      if (!path) break;
      previous = s.shell.set_cursor(Cursor::wait);
      base = numbered_base_name(*path);
      found = true;
    }
    unsigned number = p.substream_id & 0x0F;
    SubpictureStream& st = streams[number];
    if (!st.out.is_open() || (p.has_pts && st.written)) {
      if (st.out.is_open()) {
        std::string done = st.out.path();
        if (!st.out.close()) {
          report_write_failure(s, done, previous);
          stopped = true;
          break;
        }
      }
      if (!open_next(st, number)) {
        stopped = true;
        break;
      }
    }
    if (!st.out.write(Bytes(scan.record()).subspan(p.offset, p.length))) {
      report_write_failure(s, st.out.path(), previous);
      stopped = true;
      break;
    }
    st.written = true;
  }
  if (scan.read_failed()) report_read_failure(s, scan.address());
  if (!found && scan.at_end()) s.app.listing.add_line("End of file, no audio sectors found!");
  for (SubpictureStream& st : streams) {
    if (!st.out.is_open()) continue;
    std::string path = st.out.path();
    if (!st.out.close() && !stopped) {
      report_write_failure(s, path, previous);
      stopped = true;
    }
  }
  if (found) s.shell.set_cursor(previous);
}

}  // namespace quillon
