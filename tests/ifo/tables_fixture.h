#pragma once
// Builders for the title, attribute, parental and text table tests: list
// files assembled into object files and the tables found in them again,
// tables dvdauthor never writes made by hand (a parental management table of
// two countries with eight levels each, a text data manager of one language
// unit) and put into a copy of a video manager IFO.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "ifo_fixture.h"
#include "platform/bytes.h"
#include "platform/profile_file.h"
#include "support/fixture_bytes.h"

namespace quillon::test {

// PTL_MAIT for title sets vts_ns: per country eight levels (8 down to 1) of
// vts_ns + 1 masks (the video manager's, then each title set's), 16 bits each.
inline std::vector<std::uint8_t> ptl_mait_bytes(const std::vector<std::string>& countries,
                                                std::uint16_t vts_ns) {
  std::vector<std::uint8_t> b;
  const auto n = static_cast<std::uint16_t>(countries.size());
  const std::uint32_t mai_size = 8u * (vts_ns + 1u) * 2u;
  const std::uint32_t size = 8u + 8u * n + mai_size * n;
  push_be16(b, n);
  push_be16(b, vts_ns);
  push_be32(b, size - 1);
  for (std::uint16_t c = 0; c < n; ++c) {
    b.push_back(static_cast<std::uint8_t>(countries[c][0]));
    b.push_back(static_cast<std::uint8_t>(countries[c][1]));
    push_be16(b, 0);
    push_be16(b, static_cast<std::uint16_t>(8u + 8u * n + mai_size * c));
    push_be16(b, 0);
  }
  for (std::uint16_t c = 0; c < n; ++c)
    for (int level = 8; level >= 1; --level)
      for (std::uint16_t v = 0; v <= vts_ns; ++v)
        push_be16(b, static_cast<std::uint16_t>(level >= 5 + c ? 0xffff >> (8 - level) : 0));
  return b;
}

// TXTDT_MG with one language unit: the 20-byte header, one 8-byte search
// pointer (language, reserved, character set, start address), and the unit:
// its item count, end address and one item text.
inline std::vector<std::uint8_t> txtdt_mg_bytes(const std::string& id) {
  std::vector<std::uint8_t> unit;
  push_be16(unit, 1);  // one item
  push_be16(unit, 0);
  const std::string text = "Quillon";
  push_be32(unit, static_cast<std::uint32_t>(8 + 4 + text.size() + 1 - 1));
  push_be16(unit, 0x30);  // item: title name
  push_be16(unit, 12);    // its text follows
  unit.insert(unit.end(), text.begin(), text.end());
  unit.push_back(0);

  std::vector<std::uint8_t> b(id.begin(), id.end());
  b.resize(12, 0);
  push_be16(b, 0);
  push_be16(b, 1);
  const auto size = static_cast<std::uint32_t>(20 + 8 + unit.size());
  push_be32(b, size - 1);
  b.push_back('e');
  b.push_back('n');
  b.push_back(0);
  b.push_back(0x01);  // ISO 8859-1
  push_be32(b, 28);
  b.insert(b.end(), unit.begin(), unit.end());
  return b;
}

// A video manager IFO with extra tables appended, each on its own sector, and
// their start sectors patched into VMGI_MAT (end address of VMGI moved along).
struct AppendedTable {
  std::size_t sa_offset;
  std::vector<std::uint8_t> bytes;
};
inline std::vector<std::uint8_t> vmg_with_tables(std::vector<std::uint8_t> ifo,
                                                 const std::vector<AppendedTable>& tables) {
  for (const AppendedTable& t : tables) {
    const auto sector = static_cast<std::uint32_t>(ifo.size() / 2048);
    put_be32(ifo, t.sa_offset, sector);
    ifo.insert(ifo.end(), t.bytes.begin(), t.bytes.end());
    ifo.resize((ifo.size() + 2047) / 2048 * 2048, 0);
  }
  put_be32(ifo, 28, static_cast<std::uint32_t>(ifo.size() / 2048 - 1));
  return ifo;
}

// The table whose start sector the management table keeps at sa_offset, up
// to its end address (the 32-bit field at ea_offset); empty when absent.
inline std::vector<std::uint8_t> table_in(const std::vector<std::uint8_t>& ifo,
                                          std::size_t sa_offset, std::size_t ea_offset = 4) {
  const std::size_t start = std::size_t{get_be32(ifo, sa_offset)} * 2048;
  if (start == 0 || start + ea_offset + 4 > ifo.size()) return {};
  const std::size_t size = std::size_t{get_be32(ifo, start + ea_offset)} + 1;
  if (start + size > ifo.size()) return {};
  return {ifo.begin() + static_cast<std::ptrdiff_t>(start),
          ifo.begin() + static_cast<std::ptrdiff_t>(start + size)};
}

// The list text assembled as NAME.INI into NAME.IFO in the test's directory,
// forced: the readers' messages and what they leave in the fields are the tests' matter.
struct Assembled {
  AssemblyResult result;
  std::vector<std::uint8_t> ifo;
};
inline Assembled assemble_text(TestSession& t, const std::string& name, const std::string& text) {
  const std::string list = t.dir.file(name + ".INI");
  const std::string object = t.dir.file(name + ".IFO");
  write_text(list, text);
  t.shell.messages.clear();
  AssemblyResult r = assemble(t, list, object, AssemblyDoubt::force);
  return {r, read_file_bytes(object)};
}

// The Details of the table named by prefix, for the IFO bytes given.
inline std::vector<std::string> table_view(TestSession& t, const std::vector<std::uint8_t>& ifo,
                                           const std::string& prefix) {
  const std::string path = t.dir.file("SHOWN.IFO");
  write_bytes(path, ifo);
  open_path(t.session(), path, false);
  if (!show_ifo_table_details(t.session(), prefix)) return {"(no Details for " + prefix + ")"};
  return t.lines();
}

// The disassembly of the IFO bytes given, as the list file it writes.
inline ProfileFile disassembly(TestSession& t, const std::vector<std::uint8_t>& ifo,
                               const std::string& name) {
  const std::string path = t.dir.file(name + ".IFO");
  const std::string list = t.dir.file(name + ".INI");
  write_bytes(path, ifo);
  open_path(t.session(), path, false);
  t.shell.messages.clear();
  t.shell.answer_file(list);
  disassemble_command(t.session());
  ProfileFile p;
  p.load(list);
  return p;
}

// The messages of a disassembly that contain one of the markers.
inline std::vector<std::string> messages_about(const ScriptedShell& shell,
                                               std::initializer_list<const char*> markers) {
  std::vector<std::string> out;
  for (const Message& m : shell.messages) {
    const std::string text = m.caption + ": " + m.text;
    for (const char* marker : markers)
      if (text.find(marker) != std::string::npos) {
        out.push_back(text);
        break;
      }
  }
  return out;
}

// None of them when nothing stopped the disassembly; else one, saying what.
inline void expect_stop(const std::vector<std::string>& said, const std::string& what) {
  if (what.empty()) {
    EXPECT_TRUE(said.empty()) << said[0];
    return;
  }
  ASSERT_EQ(said.size(), 1u) << what;
  EXPECT_NE(said[0].find(what), std::string::npos) << said[0];
}

// Keys of a section with their values, in file order.
inline std::vector<std::string> section_lines(const ProfileFile& p, const std::string& name) {
  std::vector<std::string> out;
  for (const std::string& k : p.keys(name)) out.push_back(k + "=" + p.get(name, k, ""));
  return out;
}

}  // namespace quillon::test
