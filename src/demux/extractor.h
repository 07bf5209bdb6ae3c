#pragma once
// One scan over a run of records that hands each record to every extractor
// that still wants records, so the input is read once however many kinds of
// stream are written from it.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "demux/extract_output.h"
#include "session/session.h"

namespace quillon {

class Extractor {
 public:
  virtual ~Extractor() = default;
  // A legal record of the scan (illegal ones are dealt with by the scan).
  // False once this extractor has stopped (a cancelled dialog, a failed
  // output); it is then finished at once and handed nothing more.
  virtual bool take(RecordScan& scan) = 0;
  // Before the scan reads into the block its records lie in: outputs that hold
  // bytes of it by reference write them now.
  virtual void flush() = 0;
  // The end of this extractor's part: complete when every record of the input
  // reached it. Writes its closing lines and finishes its outputs.
  virtual void finish(RecordScan& scan, bool complete) = 0;
};

// Runs the scan to its end, a stop or a cancel. An illegal record is passed over
// (noted once for the run) or stops every extractor with one report.
void run_extractors(Session& s, RecordScan& scan, std::span<Extractor* const> extractors);

// Outputs named by the caller (a title's), with no dialog, and what the scan
// learns of their streams.
constexpr std::size_t kNoTail = std::numeric_limits<std::size_t>::max();
struct NamedAudio {
  // The path of a stream's output; nothing: the stream is not written.
  std::function<std::optional<std::string>(std::uint8_t stream_id)> path_for;
  // The scan's pieces from this one on are the cells after a title's part: of
  // them, a stream begun in the part takes its packets timed before the first
  // navigation pack's start time, the part's end.
  std::size_t tail_from = kNoTail;
  std::map<std::uint8_t, std::uint64_t> first_pts;  // of each stream written
  std::map<std::uint8_t, std::string> paths;        // the outputs begun
};
struct NamedVideo {
  std::string path;
  std::size_t tail_from = kNoTail;  // the pieces from this one on are not the video's
  std::optional<std::uint64_t> first_pts;
  bool begun = false;
};

std::unique_ptr<Extractor> make_audio_extractor(Session& s, NamedAudio* named = nullptr);
std::unique_ptr<Extractor> make_video_extractor(Session& s, bool stills,
                                                NamedVideo* named = nullptr);
std::unique_ptr<Extractor> make_subpicture_extractor(Session& s);

// A sub-picture stream written as VobSub: its packs as they are in a .sub file,
// an .idx with the caller's header and one line per unit.
struct VobSubStream {
  std::uint8_t id = 0;  // 0x20-0x3F
  std::string sub_path, idx_path;
  std::string idx_header;
  std::uint64_t units = 0, forced = 0;  // what was written
};
// The time of a scan's records in the title: for each piece of the scan, the
// cell it is of and where that cell starts (ms). The time stamps of each cell
// are counted from its first navigation pack, so a cell whose stamps start
// again still follows the one before it. Pieces past piece_cell are not the
// title's (its audio tail).
struct TitleClock {
  std::vector<std::size_t> piece_cell;
  std::vector<std::uint64_t> cell_start_ms;
};
std::unique_ptr<Extractor> make_vobsub_extractor(Session& s, std::vector<VobSubStream>& streams,
                                                 const TitleClock& clock);

}  // namespace quillon
