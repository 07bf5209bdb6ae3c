// Sub-picture extraction: each unit, gathered from its packets, to a numbered file.
#include <array>
#include <vector>

#include "demux/extract.h"
#include "demux/extract_output.h"
#include "demux/payload.h"
#include "platform/format.h"
#include "stream/sector.h"

namespace quillon {

namespace {

constexpr std::uint64_t kMismatchLines = 10;

// One unit open per stream: a continuation packet belongs to the unit its own
// stream began last, not to whichever stream came last, or both units break.
struct SubpictureStream {
  ExtractOutput out;
  std::uint64_t counter = 1;  // wider than the names' four digits
  bool in_unit = false;       // a unit has begun (its file may be skipped)
  bool skipping = false;      // the unit's file exists and is kept
  std::size_t expected = 0;   // SUP_SZ of the unit, once its first two bytes are in
  std::size_t got = 0;
  std::uint8_t first_byte = 0;
};

}  // namespace

void extract_subpictures(Session& s) {
  s.app.listing.clear();
  std::array<SubpictureStream, 32> streams;
  Cursor previous = s.shell.cursor();
  bool found = false;
  bool chosen = false;
  bool first_file = true;
  bool stopped = false;
  std::string base;
  ScanNotes notes;
  std::uint64_t mismatches = 0;
  RecordScan scan(s, "Extracting sub-pictures");
  scan.on_refill([&] {
    for (SubpictureStream& st : streams)
      if (st.out.is_open()) st.out.flush();
  });
  auto end_unit = [&](SubpictureStream& st) {
    if (st.out.is_open()) finish_outputs(s, {&st.out}, true);
    st.in_unit = false;
    st.skipping = false;
    st.expected = st.got = 0;
  };
  // False when the run has to stop.
  auto begin_unit = [&](SubpictureStream& st, unsigned number) {
    // The first file of the run has the upper-case extension, every later one lower case.
    std::string name =
        format("%s%02u%04llu.%s", base.c_str(), number,
               static_cast<unsigned long long>(st.counter++), first_file ? "SUP" : "sup");
    first_file = false;
    st.in_unit = true;
    Created c = create_output_file(s, name, st.out, previous);
    if (c == Created::kept) st.skipping = true;
    return c != Created::failed;
  };
  while (scan.next()) {
    std::uint32_t t = scan.type();
    if (t == sector_illegal) {
      if (pass_over_illegal(s, scan, notes)) continue;
      stopped = true;
      break;
    }
    if (t != sector_subpicture) {
      if (t > sector_padding && found) {
        s.app.listing.add_line("Unknown sector type, aborting extract operation!");
        stopped = true;
        break;
      }
      continue;
    }
    SubpicturePayload p = locate_subpicture_payload(scan.record());
    const StreamKindRow* kind = p.found ? substream_kind(p.substream_id) : nullptr;
    if (!kind || kind->kind != StreamKind::subpicture) continue;
    if (!s.demux.wanted(p.substream_id)) continue;
    found = true;
    if (!chosen) {
      auto path = choose_output_file(s, "SubPicture(*.SUP)|*.SUP|", "", "subpicture.SUP");
      if (!path) {
        stopped = true;
        break;
      }
      chosen = true;
      previous = s.shell.set_cursor(Cursor::wait);
      base = numbered_base_name(*path);
    }
    if (p.overruns) note_overrun(s, notes, scan, p.substream_id);
    unsigned number = stream_number(*kind, p.substream_id);
    SubpictureStream& st = streams[number];
    auto report = [&](const char* what) {
      if (mismatches++ >= kMismatchLines) return;
      s.app.listing.add_linef(
          "Sub-picture stream %02x, record %llu: %s (%zu bytes, SUP_SZ %zu); written as it is",
          p.substream_id, static_cast<unsigned long long>(scan.record_number()), what, st.got,
          st.expected);
    };
    bool complete = st.in_unit && st.expected > 0 && st.got >= st.expected;
    if (st.in_unit && p.has_pts && !complete) {
      report("a new unit begins before this one has its SUP_SZ bytes");
      end_unit(st);
    } else if (st.in_unit && complete) {
      if (!p.has_pts) report("a packet without a PTS follows a complete unit; it begins a new one");
      end_unit(st);
    }
    if (!st.in_unit && !begin_unit(st, number)) {
      stopped = true;
      break;
    }
    Bytes payload = Bytes(scan.record()).subspan(p.offset, p.length);
    if (st.got < 2 && !payload.empty()) {
      // SUP_SZ is the unit's first two bytes, which may fall in two packets.
      if (st.got == 0) {
        st.first_byte = payload[0];
        if (payload.size() >= 2) st.expected = std::size_t{payload[0]} << 8 | payload[1];
      } else {
        st.expected = std::size_t{st.first_byte} << 8 | payload[0];
      }
    }
    st.got += payload.size();
    if (st.expected > 0 && st.got > st.expected) report("the unit is longer than its SUP_SZ");
    if (st.skipping) continue;
    if (!st.out.write_ref(payload)) {
      report_write_failure(s, st.out);
      stopped = true;
      break;
    }
  }
  report_scan_end(s, scan, notes);
  if (mismatches > kMismatchLines)
    s.app.listing.add_linef("%llu sub-picture units in all did not match their SUP_SZ",
                            static_cast<unsigned long long>(mismatches));
  if (!found && scan.at_end()) s.app.listing.add_line("End of file, no sub-picture sectors found!");
  bool complete = scan.at_end() && !stopped;
  std::vector<ExtractOutput*> outs;
  for (SubpictureStream& st : streams) {
    // A unit cut by the end of the stream is as partial as one cut by a stop.
    bool whole = st.expected > 0 && st.got >= st.expected;
    if (st.out.is_open() && complete && !whole && st.got > 0)
      s.app.listing.add_linef(
          "Sub-picture stream %02x: the last unit ends early (%zu bytes, SUP_SZ %zu); written "
          "as it is",
          static_cast<unsigned>(0x20 + (&st - streams.data())), st.got, st.expected);
    outs.push_back(&st.out);
  }
  finish_outputs(s, outs, complete);
  if (chosen) s.shell.set_cursor(previous);
}

}  // namespace quillon
