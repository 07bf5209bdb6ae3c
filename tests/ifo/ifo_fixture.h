#pragma once
// Small builders for the IFO driver and management-table tests: list files
// written in a few lines, object files assembled from them, IFO bytes patched.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/file_commands.h"
#include "app/ifo_commands.h"
#include "platform/bytes.h"
#include "support/fixture_bytes.h"
#include "support/scripted_shell.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon::test {

inline std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A sparse file of the given length: the assembler only looks at lengths.
inline void make_sized_file(const std::string& path, std::uintmax_t length) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).close();
  std::filesystem::resize_file(path, length);
}

// A "vtsi_mat" section with every key the reader asks for; extra lines are
// appended to it (a later duplicate key does not replace an earlier one, so
// pass keys not listed here, or leave out the ones to replace).
inline std::string vts_list_text(const std::string& extra = "",
                                 const std::vector<std::string>& omit = {}) {
  std::vector<std::string> lines = {
      "vts_id=DVDVIDEO-VTS", "vern=1.1",
      "vts_cat=00000000",    "vtsm_v_atr=5300",
      "vtsm_ast_ns=0",       "vtsm_ast_atr=0000000000000000",
      "vtsm_spst_ns=0",      "vtsm_spst_atr=000000000000",
      "vts_v_atr=5300",      "vts_ast_ns=0",
      "vts_spst_ns=0",
  };
  for (int i = 1; i <= 8; ++i)
    lines.push_back("vts_mu_ast_atrt0" + std::to_string(i) + "=" + std::string(48, '0'));
  std::string text = "[vtsi_mat]\n";
  for (const std::string& l : lines) {
    bool skip = false;
    for (const std::string& o : omit)
      if (l.compare(0, o.size() + 1, o + "=") == 0) skip = true;
    if (!skip) text += l + "\n";
  }
  // Every title set has a program chain table; an empty one fills one sector.
  return text + extra + "[vts_pgcit]\nvts_pgci_srp_ns=0\n";
}

inline std::string vmg_list_text(const std::string& extra = "",
                                 const std::vector<std::string>& omit = {}) {
  std::vector<std::string> lines = {
      "vmg_id=DVDVIDEO-VMG",
      "vern=1.1",
      "vmg_cat=x00000000",
      "vlms_id=x0001000101000000",
      "vmg_ns=1",
      "pvr_id=Quillon test",
      "pos_cd=x0000000000000000",
      "vmgm_v_atr=x5300",
      "vmgm_ast_ns=0",
      "vmgm_ast_atr=x0000000000000000",
      "vmgm_spst_ns=0",
      "vmgm_spst_atr=x000000000000",
  };
  std::string text = "[vmgi_mat]\n";
  for (const std::string& l : lines) {
    bool skip = false;
    for (const std::string& o : omit)
      if (l.compare(0, o.size() + 1, o + "=") == 0) skip = true;
    if (!skip) text += l + "\n";
  }
  return text + extra;
}

// Assembles list into object as the command line's -asm= -obj= does: after a
// reported problem nothing is written unless doubt is force.
inline AssemblyResult assemble(TestSession& t, const std::string& list, const std::string& object,
                               AssemblyDoubt doubt = AssemblyDoubt::refuse) {
  t.session().ifo.assembly.doubt = doubt;
  t.session().ifo.list_file_path = list;
  t.session().ifo.object_file_path = object;
  return assemble_object_file(t.session());
}

inline std::vector<std::string> captions(const ScriptedShell& shell) {
  std::vector<std::string> out;
  for (const Message& m : shell.messages) out.push_back(m.caption + ": " + m.text);
  return out;
}

}  // namespace quillon::test
