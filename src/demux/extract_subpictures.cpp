// Sub-picture extraction: each unit, gathered from its packets, to a numbered file.
#include <array>
#include <vector>

#include "demux/extract.h"
#include "demux/extract_output.h"
#include "demux/extractor.h"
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

class SubpictureExtractor final : public Extractor {
 public:
  explicit SubpictureExtractor(Session& s) : s_(s), previous_(s.shell.cursor()) {}

  bool take(RecordScan& scan) override {
    std::uint32_t t = scan.type();
    if (t != sector_subpicture) {
      if (t > sector_padding && found_) {
        s_.app.listing.add_line("Unknown sector type, aborting extract operation!");
        return false;
      }
      return true;
    }
    SubpicturePayload p = locate_subpicture_payload(scan.record());
    const StreamKindRow* kind = p.found ? substream_kind(p.substream_id) : nullptr;
    if (!kind || kind->kind != StreamKind::subpicture) return true;
    if (!s_.demux.wanted(p.substream_id)) return true;
    found_ = true;
    if (!chosen_) {
      auto path = choose_output_file(s_, kSubpictureFilter, "", "subpicture.SUP");
      if (!path) return false;
      chosen_ = true;
      previous_ = s_.shell.set_cursor(Cursor::wait);
      base_ = numbered_base_name(*path);
    }
    if (p.overruns) note_overrun(s_, scan.notes, scan, p.substream_id);
    unsigned number = stream_number(*kind, p.substream_id);
    SubpictureStream& st = streams_[number];
    auto report = [&](const char* what) {
      if (mismatches_++ >= kMismatchLines) return;
      s_.app.listing.add_linef(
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
    if (!st.in_unit && !begin_unit(st, number)) return false;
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
    if (st.skipping) return true;
    if (!st.out.write_ref(payload)) {
      report_write_failure(s_, st.out);
      return false;
    }
    return true;
  }

  void flush() override {
    for (SubpictureStream& st : streams_)
      if (st.out.is_open()) st.out.flush();
  }

  void finish(RecordScan& scan, bool complete) override {
    if (mismatches_ > kMismatchLines)
      s_.app.listing.add_linef("%llu sub-picture units in all did not match their SUP_SZ",
                               static_cast<unsigned long long>(mismatches_));
    if (!found_ && scan.at_end())
      s_.app.listing.add_line("End of file, no sub-picture sectors found!");
    std::vector<ExtractOutput*> outs;
    for (SubpictureStream& st : streams_) {
      // A unit cut by the end of the stream is as partial as one cut by a stop.
      bool whole = st.expected > 0 && st.got >= st.expected;
      if (st.out.is_open() && complete && !whole && st.got > 0)
        s_.app.listing.add_linef(
            "Sub-picture stream %02x: the last unit ends early (%zu bytes, SUP_SZ %zu); written "
            "as it is",
            static_cast<unsigned>(0x20 + (&st - streams_.data())), st.got, st.expected);
      outs.push_back(&st.out);
    }
    finish_outputs(s_, outs, complete);
    if (chosen_) s_.shell.set_cursor(previous_);
  }

 private:
  void end_unit(SubpictureStream& st) {
    if (st.out.is_open()) finish_outputs(s_, {&st.out}, true);
    st.in_unit = false;
    st.skipping = false;
    st.expected = st.got = 0;
  }
  // False when the run has to stop.
  bool begin_unit(SubpictureStream& st, unsigned number) {
    // Every unit file is .SUP, as the help names them: which unit came first
    // (and so which file got another case) depended on --stream.
    std::string name = format("%s%02u%04llu.SUP", base_.c_str(), number,
                              static_cast<unsigned long long>(st.counter++));
    st.in_unit = true;
    Created c = create_output_file(s_, name, st.out, previous_);
    if (c == Created::kept) st.skipping = true;
    return c != Created::failed;
  }

  Session& s_;
  std::array<SubpictureStream, 32> streams_;
  Cursor previous_;
  bool found_ = false;
  bool chosen_ = false;
  std::string base_;
  std::uint64_t mismatches_ = 0;
};

}  // namespace

std::unique_ptr<Extractor> make_subpicture_extractor(Session& s) {
  return std::make_unique<SubpictureExtractor>(s);
}

}  // namespace quillon
