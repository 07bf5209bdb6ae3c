#pragma once
// One scan over a run of records that hands each record to every extractor
// that still wants records, so the input is read once however many kinds of
// stream are written from it.
#include <memory>
#include <span>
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

std::unique_ptr<Extractor> make_audio_extractor(Session& s);
std::unique_ptr<Extractor> make_video_extractor(Session& s, bool stills);
std::unique_ptr<Extractor> make_subpicture_extractor(Session& s);

}  // namespace quillon
