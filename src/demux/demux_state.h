#pragma once

namespace quillon {

// What the extract selection asked for; cleared at every run of the command.
struct ExtractChoices {
  bool audio = false;
  bool video = false;
  bool stills = false;
  bool subpictures = false;
  bool ifo_disassembly = false;
};

struct DemuxState {
  ExtractChoices choices;
};

}  // namespace quillon
