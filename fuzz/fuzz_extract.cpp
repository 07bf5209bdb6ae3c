// Every extraction over arbitrary bytes, in one scan and in memory: the input is
// given as bytes and the outputs are kept in memory, so no file is written or
// read. Every output must be one of the names the dialogs answered.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "demux/extract.h"
#include "platform/file.h"
#include "support/scripted_shell.h"

namespace {

using namespace quillon;

// Answers each Save As by what asks for it, since the extractions of one scan ask
// in the order the streams turn up: the audio streams from a list (one name
// repeats, so the refusal of a second write is exercised too, and Cancel once
// the list is used up), the video and then the stills one name each, the
// sub-pictures a base for their numbered names.
class FuzzShell final : public ScriptedShell {
 public:
  bool save_file_dialog(FileDialogRecord& record) override {
    static const char* const audio_names[] = {"a0.AC3", "a1.WAV", "a2.MPA", "a0.AC3", "a3.AC3",
                                              "a4.WAV", "a5.MPA", "a6.AC3", "a7.WAV", "a8.MPA",
                                              "a9.DTS", "b0.WAV", "b1.MPA", "b2.AC3"};
    std::optional<std::string> name;
    if (record.filter == kSubpictureFilter)
      name = "/mem/x";
    else if (record.filter == kVideoFilter)
      name = videos_++ == 0 ? "/mem/video.M2V" : "/mem/still.M2V";
    else if (audio_ < std::size(audio_names))
      name = std::string("/mem/") + audio_names[audio_++];
    if (!name) return false;
    record.file_name = *name;
    answered.insert(*name);
    return true;
  }

  std::set<std::string> answered;

 private:
  std::size_t audio_ = 0;
  int videos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzShell shell;
  Session s(shell, SessionConfig{"/nonexistent/settings.ini", "/nonexistent"});
  s.demux.start_run();
  MemorySource input(Bytes(data, size));
  s.demux.memory_input = &input;
  // Some inputs pass over illegal records, so every path past them is reached.
  s.demux.keep_going = size > 0 && (data[size - 1] & 1) != 0;
  ExtractChoices every;
  every.audio = every.video = every.stills = every.subpictures = true;
  extract_streams(s, every);
  for (const auto& [path, bytes] : s.demux.memory_files) {
    bool numbered = path.rfind("/mem/still", 0) == 0 || path.rfind("/mem/x", 0) == 0;
    if (!numbered && shell.answered.count(path) == 0) {
      std::fprintf(stderr, "output under a name no dialog gave: %s\n", path.c_str());
      std::abort();
    }
    // Nothing comes from nowhere (20-bit LPCM grows by a fifth in the WAV).
    if (bytes.size() > 2 * size + 44) {
      std::fprintf(stderr, "%s: %zu bytes out of %zu in\n", path.c_str(), bytes.size(), size);
      std::abort();
    }
  }
  return 0;
}
