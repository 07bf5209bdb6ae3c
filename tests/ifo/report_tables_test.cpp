// What the disc check lists about an IFO's tables comes from report_tables, which reads the
// tables without writing their keys: it must say exactly what the disassembly says, in the
// same order, for whole, cut and hostile files alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ifo/ifo_context.h"
#include "ifo/ifo_drivers.h"
#include "ifo/list_file.h"
#include "ifo/vmgi_mat.h"
#include "platform/file.h"
#include "session/session.h"
#include "support/built_disc.h"
#include "support/hostile_disc.h"
#include "support/scripted_shell.h"
#include "tables_fixture.h"

namespace quillon::test {
namespace {

// The messages of the disassembly (report false) or of report_tables over the bytes.
std::vector<std::string> said(const std::vector<std::uint8_t>& bytes, bool report) {
  MemorySource input(bytes);
  ScriptedShell shell;
  Session s(shell, SessionConfig{});
  IfoContext c{shell, s.app.listing, input, s.ifo};
  if (show_ifo_contents(c) != 1) return {};
  if (report) {
    report_tables(c);
  } else {
    start_list_file(c, std::string());
    disassemble_tables(c);
  }
  std::vector<std::string> out;
  for (const Message& m : shell.messages) out.push_back(m.caption + ": " + m.text);
  return out;
}

TEST(ReportTables, SaysWhatTheDisassemblySays) {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = hostile_disc_files(
      std::string(QUILLON_TEST_DATA) + "/hostile/overlapping-language-units.disc");
  files.resize(std::min<std::size_t>(files.size(), 2));  // the IFOs
  BuiltDisc disc = built_disc("--sets --menus");
  if (disc.error.empty())
    for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO", "VTS_02_0.IFO"}) {
      const std::vector<std::uint8_t> whole = read_file_bytes(disc.video_ts() + "/" + name);
      // Cut anywhere from inside the management table to the end: each table in turn is
      // cut in its header, its pointers or its records.
      for (std::size_t cut = 1000; cut < whole.size(); cut += 331)
        files.emplace_back(std::string(name) + " cut at " + std::to_string(cut),
                           std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut));
      files.emplace_back(name, whole);
    }
  if (disc.error.empty()) {
    // The management tables: the video manager with the two tables the generator does not
    // write, cut inside its management table and in every few bytes of those two.
    const std::vector<std::uint8_t> vmg =
        vmg_with_tables(read_file_bytes(disc.video_ts() + "/VIDEO_TS.IFO"),
                        {{vmgi::kPtlMaitSa, ptl_mait_bytes({"de", "us"}, 2)},
                         {vmgi::kTxtdtMgSa, txtdt_mg_bytes("DVD")}});
    const std::size_t ptl = std::size_t{get_be32(vmg, vmgi::kPtlMaitSa)} * 2048;
    const std::size_t txt = std::size_t{get_be32(vmg, vmgi::kTxtdtMgSa)} * 2048;
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 200; cut < 1100; cut += 53) cuts.push_back(cut);
    for (std::size_t cut = ptl + 1; cut < ptl + 120; cut += 5) cuts.push_back(cut);
    for (std::size_t cut = txt + 1; cut < txt + 60; cut += 3) cuts.push_back(cut);
    for (std::size_t cut : cuts)
      files.emplace_back("VIDEO_TS.IFO with PTL_MAIT and TXTDT_MG cut at " + std::to_string(cut),
                         std::vector<std::uint8_t>(vmg.begin(), vmg.begin() + cut));
    const std::vector<std::uint8_t> vts = read_file_bytes(disc.video_ts() + "/VTS_01_0.IFO");
    for (std::size_t cut = 200; cut < 1100; cut += 53)
      files.emplace_back("VTS_01_0.IFO cut at " + std::to_string(cut),
                         std::vector<std::uint8_t>(vts.begin(), vts.begin() + cut));
  }
  std::size_t with_messages = 0;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::vector<std::string> disassembly = said(bytes, false);
    EXPECT_EQ(said(bytes, true), disassembly);
    if (!disassembly.empty()) ++with_messages;
  }
  // The cases say something: most files are cut, and the hostile ones are.
  EXPECT_GT(with_messages, files.size() / 2);
}

}  // namespace
}  // namespace quillon::test
