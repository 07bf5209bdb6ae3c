// Every extraction over arbitrary bytes, in memory: the input is given as bytes
// and the outputs are kept in memory, so no file is written or read. Every
// output must be one of the names the dialogs answered.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "demux/extract.h"
#include "platform/bytes.h"
#include "support/scripted_shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  ScriptedShell shell;
  Session s(shell, SessionConfig{"/nonexistent/settings.ini", "/nonexistent"});
  s.demux.start_run();
  s.demux.in_memory = true;
  s.demux.memory_input = Bytes(data, size);
  // Some inputs pass over illegal records, so every path past them is reached.
  s.demux.keep_going = size > 0 && (data[size - 1] & 1) != 0;
  // Enough answers for every audio stream, the video, the stills and the units; one
  // name repeats so the refusal of a second write is exercised too.
  static const char* const names[] = {"a0.AC3", "a1.WAV", "a2.MPA", "a0.AC3", "a3.AC3",
                                      "a4.WAV", "a5.MPA", "a6.AC3", "a7.WAV", "a8.MPA",
                                      "a9.DTS", "b0.WAV", "b1.MPA", "b2.AC3"};
  std::set<std::string> answered;
  for (const char* n : names) {
    shell.answer_file(std::string("/mem/") + n);
    answered.insert(std::string("/mem/") + n);
  }
  extract_audio(s);
  shell.files.clear();
  shell.answer_file("/mem/video.M2V");
  extract_video(s);
  // An answer a dialog did not take must not reach the next extraction.
  shell.files.clear();
  shell.answer_file("/mem/still.M2V");
  extract_stills(s);
  shell.files.clear();
  shell.answer_file("/mem/x");
  extract_subpictures(s);
  for (const auto& [path, bytes] : s.demux.memory_files) {
    bool numbered = path.rfind("/mem/st", 0) == 0 || path.rfind("/mem/x", 0) == 0;
    if (!numbered && answered.count(path) == 0 && path != "/mem/video.M2V") {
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
