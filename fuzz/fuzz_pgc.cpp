// Program chains from outside input. The first byte chooses the road:
//   even: the rest is a record buffer (the next byte the indent, the two after
//         it the record's offset) through view_pgc and disassemble_pgc into the
//         in-memory list file, and that list file assembled again;
//   odd:  the rest is list-file text, its first section assembled with
//         assemble_pgc, laid out and copied into a buffer of the laid-out size
//         and into one that is too small.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ifo/chains/pgc.h"
#include "ifo/ifo_context.h"
#include "ifo/list_file.h"
#include "session/session.h"
#include "support/scripted_shell.h"

using namespace quillon;

namespace {

constexpr std::size_t kLargestRecord = 236 + 8 + 8 * 384 + 256 + 24 * 256 + 4 * 256;

void assemble_and_copy(IfoContext& s, ScriptedShell& shell, std::string_view section,
                       std::string_view prefix) {
  assemble_pgc(s, section, prefix);
  std::uint16_t size = layout_pgc(s);
  if (size < 236 || size > kLargestRecord) __builtin_trap();
  std::vector<std::uint8_t> out(size, 0);
  std::size_t before = shell.messages.size();
  copy_pgc(s, out);
  // A destination of the laid-out size always holds the whole record.
  for (std::size_t i = before; i < shell.messages.size(); ++i)
    if (shell.messages[i].caption == "EC101") __builtin_trap();
  if (!s.ifo.pgc_assembly.cell_playback.empty() || !s.ifo.pgc_assembly.cell_position.empty())
    __builtin_trap();
  // And a destination one byte short stops cleanly.
  assemble_pgc(s, section, prefix);
  std::uint16_t again = layout_pgc(s);
  if (again != size) __builtin_trap();
  std::vector<std::uint8_t> small(size - 1, 0);
  copy_pgc(s, small);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  ScriptedShell shell;
  Session session(shell, SessionConfig{});
  IfoContext s = ifo_context(session);
  s.ifo.list_file_path = "/nonexistent/VTS_01_0.INI";  // named in messages, never written
  if ((data[0] & 1) == 0) {
    if (size < 4) return 0;
    std::uint16_t indent = data[1] & 0x1f;
    std::uint32_t offset = static_cast<std::uint32_t>(data[2] << 8 | data[3]);
    Bytes buffer(data + 4, size - 4);
    view_pgc(s, indent, buffer, offset);
    for (const std::string& line : s.listing.lines())
      if (line.size() < indent) __builtin_trap();
    disassemble_pgc(s, buffer, offset, "vts_pgc_", "vts_pgcit01");
    assemble_and_copy(s, shell, "vts_pgcit01", "vts_pgc_");
  } else {
    s.ifo.list_file.parse(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    auto sections = s.ifo.list_file.section_names();
    if (sections.empty()) return 0;
    assemble_and_copy(s, shell, sections.front(), "");
  }
  return 0;
}
