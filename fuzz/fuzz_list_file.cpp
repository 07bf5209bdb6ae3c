// Arbitrary text as an IFO list file through the whole assembly into a scratch
// object file, as a title set and as a video manager.
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "app/ifo_commands.h"
#include "fuzz_scratch.h"
#include "platform/output_file.h"
#include "session/session.h"
#include "support/scripted_shell.h"

namespace {

const std::string& scratch() {
  return quillon::fuzz::scratch_dir();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* name : {"VTS_01_0", "VIDEO_TS"}) {
    const std::string list = scratch() + "/" + name + ".INI";
    const std::string object = scratch() + "/" + name + ".IFO";
    if (!write_output_file(list, text)) return 0;
    ScriptedShell shell;
    // Yes to every question, so the assembly goes as far as the text lets it.
    for (int i = 0; i < 4; ++i) shell.answer(Answer::yes);
    SessionConfig config;
    config.settings_path = scratch() + "/settings.ini";
    config.default_dir = scratch();
    Session s(shell, config);
    s.ifo.list_file_path = list;
    s.ifo.object_file_path = object;
    assemble_object_file(s);
    remove_file(object);
  }
  return 0;
}
