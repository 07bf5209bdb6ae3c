// Every extraction over an arbitrary file of records, writing into a scratch
// directory; an output anywhere else is a failure.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/file_commands.h"
#include "demux/extract.h"
#include "fuzz_scratch.h"
#include "platform/bytes.h"
#include "platform/file.h"
#include "support/scripted_shell.h"

namespace {

const std::string& scratch() {
  return quillon::fuzz::scratch_dir();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  namespace fs = std::filesystem;
  const std::string dir = scratch();
  const std::string input = dir + "/in.VOB";
  {
    File f = File::create(input);
    if (!f.is_open() || !f.write(Bytes(data, size))) std::abort();
  }
  ScriptedShell shell;
  Session s(shell, SessionConfig{dir + "/settings.ini", dir});
  open_path(s, input, false);
  s.demux.start_run();
  // Enough answers for every audio stream, the video, the stills and the units; one
  // name repeats so the refusal of a second write is exercised too.
  const char* names[] = {"a0.AC3", "a1.WAV", "a2.MPA", "a0.AC3", "a3.AC3", "a4.WAV", "a5.MPA",
                         "a6.AC3", "a7.WAV", "a8.MPA", "a9.AC3", "b0.WAV", "b1.MPA", "b2.AC3"};
  for (const char* n : names) shell.answer_file(dir + "/" + n);
  extract_audio(s);
  shell.files.clear();
  shell.answer_file(dir + "/video.M2V");
  extract_video(s);
  shell.answer_file(dir + "/still.M2V");
  extract_stills(s);
  shell.answer_file(dir + "/x");
  extract_subpictures(s);
  close_file(s);
  for (const std::string& p : s.demux.run_outputs)
    if (p.rfind(fs::canonical(dir).string() + "/", 0) != 0) std::abort();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
  return 0;
}
