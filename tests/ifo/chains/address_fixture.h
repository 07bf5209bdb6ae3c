#pragma once
// The address tables in a few lines: an IFO file of one side holding the
// given tables on consecutive sectors behind its management table, shown,
// disassembled and assembled through the commands, and a table picked out of
// an object file by its start sector.
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ifo/ifo_drivers.h"
#include "ifo/ifo_fixture.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "platform/profile_file.h"

namespace quillon::test {

struct PlacedBytes {
  std::uint16_t sa_offset;  // where the management table keeps its start sector
  std::vector<std::uint8_t> bytes;
};

// A file of the side: the management table, then each table on its own sectors.
inline std::vector<std::uint8_t> ifo_with(bool vts, const std::vector<PlacedBytes>& tables) {
  ByteWriter f;
  f.zeros(vts ? 2048 : 2292);
  std::memcpy(f.data().data(), vts ? "DVDVIDEO-VTS" : "DVDVIDEO-VMG", 12);
  f.pad_to(2048);
  for (const PlacedBytes& t : tables) {
    f.put_u32(t.sa_offset, static_cast<std::uint32_t>(f.size() / 2048));
    f.bytes(t.bytes);
    f.pad_to(2048);
  }
  return f.data();
}

struct AddressTables {
  TestSession t;
  bool vts = true;
  std::string name() const { return vts ? "VTS_01_0" : "VIDEO_TS"; }
  std::string ifo_path() const { return t.dir.file(name() + ".IFO"); }

  // Opens the file made of these tables; the contents page.
  std::vector<std::string> open(bool title_set, const std::vector<PlacedBytes>& tables) {
    vts = title_set;
    write_bytes(ifo_path(), ifo_with(vts, tables));
    open_path(t.session(), ifo_path(), false);
    return t.lines();
  }
  // The Details of the table whose contents line begins with prefix.
  std::vector<std::string> details(const std::string& prefix) {
    list_page(t.session(), 0, 16);
    EXPECT_TRUE(show_ifo_table_details(t.session(), prefix)) << prefix;
    return t.lines();
  }
  // The list file the disassembly of the contents page writes.
  ProfileFile disassemble() {
    list_page(t.session(), 0, 16);
    std::filesystem::create_directories(t.dir.file("out"));
    const std::string list = t.dir.file("out/" + name() + ".INI");
    disassemble_to_list_file(t.session(), list);
    ProfileFile p;
    EXPECT_TRUE(p.load(list));
    return p;
  }
  // Assembles the management table's keys plus extra; the object file's bytes.
  // Forced: a title set without a chain table reports its missing count, and
  // the tables under test are written whatever their own messages.
  std::vector<std::uint8_t> assemble(const std::string& extra) {
    const std::string list = t.dir.file("asm/" + name() + ".INI");
    const std::string object = t.dir.file("asm/" + name() + ".IFO");
    std::filesystem::create_directories(t.dir.file("asm"));
    write_text(list, vts ? vts_list_text(extra) : vmg_list_text(extra));
    title_vob("asm");
    EXPECT_EQ(quillon::test::assemble(t, list, object, AssemblyDoubt::force),
              AssemblyResult::written)
        << ::testing::PrintToString(captions(t.shell));
    return read_file_bytes(object);
  }
  // A title set's cells lie in its title VOBs: one sector of them beside the object.
  void title_vob(const std::string& dir) {
    if (vts) write_bytes(t.dir.file(dir + "/VTS_01_1.VOB"), std::vector<std::uint8_t>(2048));
  }
  // Disassembles the file shown, then assembles that list file back.
  std::vector<std::uint8_t> round_trip() {
    disassemble();
    title_vob("out");
    const std::string list = t.dir.file("out/" + name() + ".INI");
    const std::string object = t.dir.file("out/" + name() + ".IFO");
    EXPECT_EQ(quillon::test::assemble(t, list, object, AssemblyDoubt::force),
              AssemblyResult::written)
        << ::testing::PrintToString(captions(t.shell));
    return read_file_bytes(object);
  }
};

// The messages of an assembly but the one every title set without a title
// chain table gets: the address tables' own.
inline std::vector<std::string> table_messages(const ScriptedShell& shell) {
  std::vector<std::string> out;
  for (const std::string& m : captions(shell))
    if (m != "Statement missing in vts_pgciti: vts_pgci_srp_ns in [vts_pgcit]") out.push_back(m);
  return out;
}

// The sectors of the table whose start sector the management table keeps at
// sa_offset, as many as bytes needs; empty when it is absent.
inline std::vector<std::uint8_t> table_at(const std::vector<std::uint8_t>& file,
                                          std::uint16_t sa_offset, std::size_t bytes) {
  std::uint32_t sa = be32_at(file, sa_offset);
  if (sa == 0) return {};
  std::size_t at = std::size_t{sa} * 2048;
  std::size_t n = (bytes + 2047) / 2048 * 2048;
  if (at + n > file.size()) return {};
  return {file.begin() + static_cast<std::ptrdiff_t>(at),
          file.begin() + static_cast<std::ptrdiff_t>(at + n)};
}

// A table's bytes padded to whole sectors, as the writers leave it.
inline std::vector<std::uint8_t> padded(std::vector<std::uint8_t> bytes) {
  bytes.resize((bytes.size() + 2047) / 2048 * 2048, 0);
  return bytes;
}

// Keys of a section with their values, in file order.
inline std::vector<std::pair<std::string, std::string>> keys_of(const ProfileFile& p,
                                                                const std::string& section) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& k : p.keys(section)) out.emplace_back(k, p.get(section, k, ""));
  return out;
}

}  // namespace quillon::test
