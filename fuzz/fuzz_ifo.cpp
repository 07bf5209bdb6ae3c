// Arbitrary bytes as an IFO file: the contents page, the Details of every
// line, and the disassembly into a scratch list file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "app/file_commands.h"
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
  // The first byte chooses which kind the file claims to be, so the parsers
  // behind each identifier get arbitrary bytes, not only the identifier check.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!bytes.empty()) {
    std::uint8_t kind = static_cast<std::uint8_t>(bytes[0]);
    if (kind % 3 == 1) bytes.replace(0, bytes.size() < 12 ? bytes.size() : 12, "DVDVIDEO-VTS");
    if (kind % 3 == 2) bytes.replace(0, bytes.size() < 12 ? bytes.size() : 12, "DVDVIDEO-VMG");
  }
  const std::string ifo = scratch() + "/VTS_01_0.IFO";
  const std::string list = scratch() + "/VTS_01_0.INI";
  if (!write_output_file(ifo, bytes)) return 0;

  ScriptedShell shell;
  SessionConfig config;
  config.settings_path = scratch() + "/settings.ini";
  config.default_dir = scratch();
  Session s(shell, config);
  open_path(s, ifo, false);
  const std::vector<std::string> page = s.app.listing.lines();
  for (std::size_t i = 0; i < page.size(); ++i) {
    list_page(s, 0, 16);
    s.app.listing.select(static_cast<int>(i));
    details_command(s);
    if (s.app.file.details_mode) details_command(s);
  }
  list_page(s, 0, 16);
  shell.answer_file(list);
  disassemble_command(s);
  remove_file(list);
  return 0;
}
