// Arbitrary text as an IFO list file, in memory, through the whole assembly
// into an object file in memory, as a title set and, its values given their
// comments in words, as a video manager.
#include <cstdint>
#include <string>
#include <string_view>

#include "ifo/annotate.h"
#include "ifo/ifo_context.h"
#include "ifo/whole_file.h"
#include "platform/profile_file.h"
#include "session/session.h"
#include "support/scripted_shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  // Parsed once: both assemblies start from the same file.
  ProfileFile parsed;
  parsed.parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (IfoSide side : {IfoSide::vts, IfoSide::vmg}) {
    ScriptedShell shell;
    // Yes to every question, so the assembly goes as far as the text lets it.
    for (int i = 0; i < 4; ++i) shell.answer(Answer::yes);
    Session s(shell, SessionConfig{});
    IfoContext c = ifo_context(s);
    s.ifo.list_file_path = side == IfoSide::vts ? "VTS_01_0.INI" : "VIDEO_TS.INI";
    s.ifo.list_file = parsed;
    if (side == IfoSide::vmg) annotate_list_file(s.ifo.list_file);
    // No directory of that name: the assembly finds no video object files.
    ByteWriter image;
    assemble_ifo(c, side, "/nonexistent/quillon-fuzz/" + s.ifo.list_file_path, image);
  }
  return 0;
}
