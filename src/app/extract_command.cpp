#include "app/extract_command.h"

#include <cstdlib>

#include "app/ifo_commands.h"
#include "demux/extract.h"
#include "dvd/stream_kinds.h"
#include "platform/format.h"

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

namespace {

// SDDS is classified but never written.
bool extractable(const StreamKindRow& r) {
  return r.kind != StreamKind::sdds;
}

}  // namespace

std::optional<std::uint8_t> parse_stream_id(const std::string& text) {
  std::string t = text;
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
  if (t.empty() || t.size() > 2) return std::nullopt;
  char* end = nullptr;
  unsigned long v = std::strtoul(t.c_str(), &end, 16);
  if (*end != '\0') return std::nullopt;
  const StreamKindRow* r = any_stream_kind(static_cast<std::uint8_t>(v));
  if (!r || !extractable(*r)) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

std::string extractable_stream_ranges() {
  std::vector<std::string> ranges;
  for (const StreamKindRow& r : kStreamKinds)
    if (extractable(r))
      ranges.push_back(format("0x%02X-0x%02X (%s)", r.first_id, r.last_id, r.label));
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i)
    out += (i == 0 ? "" : i + 1 == ranges.size() ? " or " : ", ") + ranges[i];
  return out;
}

}  // namespace quillon
