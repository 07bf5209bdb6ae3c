#include "app/extract_command.h"

#include "app/ifo_commands.h"
#include "demux/extract.h"

namespace quillon {

std::vector<std::string> extract_choice_labels() {
  return {"Audio to *.M2A, *.MPA, *.AC3 or *.WAV", "Video to *.M2V or *.MPV", "MPEG Stills",
          "Sub-Pictures", "Disassemble *.IFO file to *.INI file"};
}

void extract_command(Session& s) {
  if (!s.app.file.is_open()) {
    s.shell.status(
        "Extract works on an open file: open a .VOB file (or an .IFO file to "
        "disassemble) first");
    return;
  }
  ExtractChoices& c = s.demux.choices;
  c = ExtractChoices{};
  std::vector<std::string> labels = extract_choice_labels();
  // Every box starts unchecked, whatever the last run chose.
  std::vector<bool> checked(labels.size(), false);
  if (!s.shell.choose(kExtractDialogTitle, labels, checked)) return;
  checked.resize(labels.size(), false);
  c.audio = checked[0];
  c.video = checked[1];
  c.stills = checked[2];
  c.subpictures = checked[3];
  c.ifo_disassembly = checked[4];
  s.demux.start_run();
  // Each runs to its own end; a stop inside one does not keep the next from running.
  if (c.audio) extract_audio(s);
  if (c.video) extract_video(s);
  if (c.stills) extract_stills(s);
  if (c.subpictures) extract_subpictures(s);
  if (c.ifo_disassembly) disassemble_command(s);
}

}  // namespace quillon
