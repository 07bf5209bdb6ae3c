// The whole-file extractions: one scan of the open file (and the files joined
// to it) with the extractors asked for.
#include "demux/extract.h"

#include <memory>
#include <string>
#include <vector>

#include "demux/extractor.h"

namespace quillon {

void extract_streams(Session& s, const ExtractChoices& choices) {
  std::vector<std::unique_ptr<Extractor>> owned;
  std::string title;
  auto add = [&](std::unique_ptr<Extractor> e, const char* what) {
    owned.push_back(std::move(e));
    title += (title.empty() ? "Extracting " : ", ") + std::string(what);
  };
  // The order of the Extract command: it orders the dialogs of one record and the reports.
  if (choices.audio) add(make_audio_extractor(s), "audio");
  if (choices.video) add(make_video_extractor(s, false), "video");
  if (choices.stills) add(make_video_extractor(s, true), "MPEG stills");
  if (choices.subpictures) add(make_subpicture_extractor(s), "sub-pictures");
  if (owned.empty()) return;
  s.app.listing.clear();
  std::vector<Extractor*> extractors;
  for (auto& e : owned) extractors.push_back(e.get());
  RecordScan scan(s, title);
  run_extractors(s, scan, extractors);
}

void extract_audio(Session& s) {
  ExtractChoices c;
  c.audio = true;
  extract_streams(s, c);
}

void extract_video(Session& s) {
  ExtractChoices c;
  c.video = true;
  extract_streams(s, c);
}

void extract_stills(Session& s) {
  ExtractChoices c;
  c.stills = true;
  extract_streams(s, c);
}

void extract_subpictures(Session& s) {
  ExtractChoices c;
  c.subpictures = true;
  extract_streams(s, c);
}

}  // namespace quillon
