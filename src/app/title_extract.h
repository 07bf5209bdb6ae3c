#pragma once
// A title as people take it off a disc: its cells in play order, in one read,
// into the video, each audio stream, each sub-picture stream as VobSub, its
// chapters and a summary; and, when asked, one Matroska file of them all.
#include <optional>
#include <string>

#include "disc/disc_files.h"
#include "disc/disc_model.h"
#include "disc/title_plan.h"
#include "session/session.h"

namespace quillon {

struct TitleRequest {
  std::string disc;  // a VIDEO_TS folder, its parent, a file in it or a disc image
  TitleChoice choice;
  std::string folder;              // where the outputs go
  std::optional<std::string> mkv;  // the Matroska file mkvmerge makes of them
};

// The outputs' names start with this ("title01").
std::string title_output_stem(int title);
// The YCrCb palette entry (0x00YYCrCb) as RGB (0xRRGGBB).
std::uint32_t palette_rgb(std::uint32_t ycrcb);

// False when nothing, or not all, was written (the reason went to the shell).
// The report lines are in the listing.
bool extract_title(Session& s, const TitleRequest& request);
// The same of a disc already found (request.disc is not read) whose IFOs are
// already read into m (read_disc_ifos of files).
bool extract_title(Session& s, const DiscFiles& files, const DiscModel& m,
                   const TitleRequest& request);

}  // namespace quillon
