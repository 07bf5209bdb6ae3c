// Arbitrary bytes as an IFO file, in memory: the contents page, then by the
// first byte's top two bits the Details of every line (0), or the disassembly
// into the list file in memory (1, its comments in words added), or that and
// the list file assembled again into an object file in memory (2, 3; 3 with
// the comments). One road an execution keeps each one
// short. No file is touched.
#include <cstdint>
#include <string>
#include <vector>

#include "ifo/annotate.h"
#include "ifo/ifo_context.h"
#include "ifo/ifo_drivers.h"
#include "ifo/values.h"
#include "ifo/whole_file.h"
#include "platform/file.h"
#include "session/session.h"
#include "support/scripted_shell.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillon;
  // The first byte chooses which kind the file claims to be, so the parsers
  // behind each identifier get arbitrary bytes, not only the identifier check.
  std::vector<std::uint8_t> bytes(data, data + size);
  IfoSide side = IfoSide::vts;
  unsigned road = 0;
  if (!bytes.empty()) {
    road = bytes[0] >> 6;
    std::uint8_t kind = bytes[0];
    const char* id = kind % 3 == 1 ? "DVDVIDEO-VTS" : kind % 3 == 2 ? "DVDVIDEO-VMG" : nullptr;
    if (id)
      for (std::size_t i = 0; i < 12 && i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(id[i]);
    if (kind % 3 == 2) side = IfoSide::vmg;
  }
  MemorySource input(bytes);
  ScriptedShell shell;
  // Yes to every question, so an assembly goes as far as the list file lets it.
  for (int i = 0; i < 4; ++i) shell.answer(Answer::yes);
  Session s(shell, SessionConfig{});
  IfoContext c{shell, s.app.listing, input, s.ifo};

  show_ifo_contents(c);
  if (road == 0) {
    const std::vector<std::string> page = c.listing.lines();
    // A Details view works from the management table the contents page read.
    for (const std::string& line : page) show_ifo_table_details(c, line);
    return 0;
  }
  if (!disassemble_page(c, "VTS_01_0.INI")) return 0;
  if (road == 1 || road == 3) annotate_list_file(s.ifo.list_file);
  if (road == 1) return 0;
  // A count far beyond the records the list file holds (65,535 chains, most of
  // them empty) would be assembled record by record; past a few hundred that
  // reaches no new code, so the assembly here takes at most kMaxCount of each.
  constexpr std::int64_t kMaxCount = 300;
  ProfileFile& list = s.ifo.list_file;
  for (std::size_t n = 0; n < list.section_count(); ++n)
    for (std::size_t i = 0; i < list.entry_count(n); ++i) {
      // A later repeat of a key is not what the assembly reads.
      if (!list.key_at(n, i).ends_with("_ns") || !list.found_at(n, i)) continue;
      if (read_decimal(list.value_at(n, i)) > kMaxCount)
        list.set_at(n, i, std::to_string(kMaxCount));
    }
  // No directory of that name: the assembly finds no video object files.
  ByteWriter image;
  assemble_ifo(c, side, "/nonexistent/quillon-fuzz/VTS_01_0.IFO", image);
  return 0;
}
