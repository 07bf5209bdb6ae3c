// Every sample disc through the list file and back. Each IFO is disassembled,
// each list file assembled into a copy of VIDEO_TS beside the same VOBs (and
// over the .BUP too, since libdvdread falls back to an intact backup); then
// the copy must hold every table of the original byte for byte, lsdvd must
// report the same disc, and disassembling the rebuilt IFOs must give the same
// list files again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app/file_commands.h"
#include "ifo/ifo_drivers.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "ifo_fixture.h"
#include "platform/format.h"
#include "support/built_disc.h"
#include "support/lsdvd_reader.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

struct TableField {
  const char* name;
  std::uint16_t sa_offset;
};

// Where each management table keeps the start sectors of the tables behind it.
const TableField kVmgTables[] = {
    {"VMG_PTT", vmgi::kTtSrptSa},
    {"VMGM_PGCI_UT", vmgi::kMenuPgciUtSa},
    {"VMG_MAIT", vmgi::kPtlMaitSa},
    {"VMG_ATRT", vmgi::kVtsAtrtSa},
    {"VMG_TXTDT", vmgi::kTxtdtMgSa},
    {"VMGM_C_ADT", vmgi::kMenuCAdtSa},
    {"VMGM_VOBU_ADMAP", vmgi::kMenuVobuAdmapSa},
};
const TableField kVtsTables[] = {
    {"PTT_SRPTI", vtsi::kPttSrptSa},       {"VTS_PGCITI", vtsi::kPgcitSa},
    {"VTSM_PGCI_UT", vtsi::kMenuPgciUtSa}, {"VTS_TMAPT", vtsi::kTmaptSa},
    {"VTSM_C_ADT", vtsi::kMenuCAdtSa},     {"VTSM_VOBU_ADMAP", vtsi::kMenuVobuAdmapSa},
    {"VTS_C_ADT", vtsi::kCAdtSa},          {"VTS_VOBU_ADMAP", vtsi::kVobuAdmapSa},
};

using ByteVec = std::vector<std::uint8_t>;

// The sectors of each table present in the IFO: from its start sector to the
// next table's start, the last one to the end of the file.
std::map<std::string, ByteVec> tables_of(const ByteVec& ifo) {
  bool vmg = ifo.size() >= 12 && std::equal(ifo.begin(), ifo.begin() + 12, vmgi::kIdText);
  std::span<const TableField> fields =
      vmg ? std::span<const TableField>(kVmgTables) : std::span<const TableField>(kVtsTables);
  std::set<std::uint32_t> starts;
  for (const TableField& f : fields)
    if (std::uint32_t sa = be32_at(ifo, f.sa_offset)) starts.insert(sa);
  std::map<std::string, ByteVec> out;
  for (const TableField& f : fields) {
    std::uint32_t sa = be32_at(ifo, f.sa_offset);
    if (sa == 0) continue;
    auto next = starts.upper_bound(sa);
    std::size_t from = std::size_t{sa} * 2048;
    std::size_t to = next == starts.end() ? ifo.size() : std::size_t{*next} * 2048;
    from = std::min(from, ifo.size());
    to = std::clamp(to, from, ifo.size());
    out[f.name] = ByteVec(ifo.begin() + static_cast<std::ptrdiff_t>(from),
                          ifo.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return out;
}

std::vector<std::string> ifo_names(const std::string& video_ts) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(video_ts)) {
    std::string name = e.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".IFO") out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string base_name(const std::string& ifo) {
  return ifo.substr(0, ifo.size() - 4);
}

// The assembly names each table it leaves out on a line of its own: the table,
// then the reason in parentheses.
std::map<std::string, std::string> left_out(const std::vector<std::string>& lines,
                                            const std::string& ifo) {
  std::map<std::string, std::string> out;
  const std::string head = "Left out of " + ifo + ": ";
  for (const std::string& l : lines) {
    if (l.rfind(head, 0) != 0) continue;
    std::string rest = l.substr(head.size());
    std::size_t open = rest.find(" (");
    if (open == std::string::npos || rest.back() != ')') {
      ADD_FAILURE() << "report line without a reason: " << l;
      continue;
    }
    out[rest.substr(0, open)] = rest.substr(open + 2, rest.size() - open - 3);
  }
  return out;
}

std::string lsdvd(const std::string& dir) {
  return run_command("lsdvd -x '" + dir + "' 2>/dev/null").out;
}

class DiscRoundTrip : public ::testing::TestWithParam<const char*> {
 protected:
  TestSession t;
  std::string disc_dir;  // holds the original VIDEO_TS
  std::string copy_dir = t.dir.file("copy");
  // Tables whose assembly has not been built yet: their absence is no fault of the round trip.
  std::vector<std::string> pending;

  // Every IFO through the list file into the copy; checks each table on the way.
  void rebuild() {
    std::string option = GetParam();
    if (!option.empty() && run_command("command -v dvdauthor spumux ffmpeg").status != 0)
      GTEST_SKIP()
          << "dvdauthor, spumux or ffmpeg is not installed (tools/bootstrap installs them)";
    BuiltDisc disc = built_disc(option);
    ASSERT_EQ(disc.error, "");
    disc_dir = disc.dir;
    const std::string original = disc.dir + "/VIDEO_TS";
    const std::string copy = copy_dir + "/VIDEO_TS", again = t.dir.file("again");
    fs::create_directories(copy);
    fs::create_directories(again);
    for (const auto& e : fs::directory_iterator(original))
      if (e.path().extension() == ".VOB")
        fs::copy_file(e.path(), copy + "/" + e.path().filename().string());

    std::vector<std::string> ifos = ifo_names(original);
    ASSERT_FALSE(ifos.empty());
    for (const std::string& ifo : ifos) {
      SCOPED_TRACE(option + " " + ifo);
      const std::string list = copy + "/" + base_name(ifo) + ".INI";
      open_path(t.session(), original + "/" + ifo, false);
      t.shell.answer_file(list);
      disassemble_command(t.session());
      ASSERT_TRUE(fs::exists(list));
      EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));

      t.listing().clear();
      ASSERT_EQ(assemble(t, list, copy + "/" + ifo), AssemblyResult::written)
          << ::testing::PrintToString(captions(t.shell));
      EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
      fs::copy_file(copy + "/" + ifo, copy + "/" + base_name(ifo) + ".BUP",
                    fs::copy_options::overwrite_existing);

      ByteVec before = read_file_bytes(original + "/" + ifo);
      ByteVec after = read_file_bytes(copy + "/" + ifo);
      auto left = left_out(t.lines(), ifo);
      auto tables = tables_of(before), rebuilt = tables_of(after);
      std::size_t pending_before = pending.size();
      for (const auto& [name, bytes] : tables) {
        auto reason = left.find(name);
        if (reason != left.end()) {
          EXPECT_EQ(reason->second, "not assembled yet") << name << " is in the original";
          pending.push_back(name);
          continue;
        }
        auto it = rebuilt.find(name);
        ASSERT_NE(it, rebuilt.end()) << name << " is missing without a word";
        EXPECT_TRUE(it->second == bytes) << name << " differs: " << it->second.size() << " bytes, "
                                         << bytes.size() << " in the original";
      }

      // Disassembled again, the rebuilt IFO gives the same list file. While
      // tables are left out, the management table's start sectors may differ.
      const std::string list2 = again + "/" + base_name(ifo) + ".INI";
      open_path(t.session(), copy + "/" + ifo, false);
      t.shell.answer_file(list2);
      disassemble_command(t.session());
      if (pending.size() == pending_before) {
        // dvdauthor starts a title set's menu VOBs where its titles start
        // even when it writes no menu VOB file; the assembly gives a title
        // set without one the menu start sector 0.
        std::string first_list = read_text(list);
        const bool vts = ifo.rfind("VTS_", 0) == 0;
        const std::string menu_vob = base_name(ifo) + ".VOB";
        if (vts && !fs::exists(original + "/" + menu_vob) && get_be32(before, vtsi::kMenuVobsSa)) {
          const std::string key = format("vtsm_vobs_sa=%u\n", get_be32(before, vtsi::kMenuVobsSa));
          auto at = first_list.find(key);
          if (at != std::string::npos) first_list.replace(at, key.size(), "vtsm_vobs_sa=0\n");
          put_be32(before, vtsi::kMenuVobsSa, 0);
        }
        EXPECT_EQ(read_text(list2), first_list);
        EXPECT_TRUE(after == before) << "the whole IFO differs";
        continue;
      }
      ProfileFile p1, p2;
      ASSERT_TRUE(p1.load(list));
      ASSERT_TRUE(p2.load(list2));
      EXPECT_EQ(p2.section_names(), p1.section_names());
      for (const std::string& sec : p1.section_names()) {
        if (sec == "vmgi_mat" || sec == "vtsi_mat") continue;
        for (const std::string& key : p1.keys(sec)) {
          EXPECT_EQ(p2.get(sec, key, "?"), p1.get(sec, key, "")) << sec << " " << key;
        }
      }
    }
  }
};

TEST_P(DiscRoundTrip, EveryTableComesBackByteForByteAndDisassemblesTheSame) {
  rebuild();
}

TEST_P(DiscRoundTrip, LsdvdSeesTheSameDisc) {
  if (run_command("command -v lsdvd").status != 0) GTEST_SKIP() << "lsdvd is not installed";
  ASSERT_NO_FATAL_FAILURE(rebuild());
  if (IsSkipped()) return;
  if (!pending.empty())
    GTEST_SKIP() << "tables not assembled yet: " << ::testing::PrintToString(pending);
  // Titles, chapters, cells, lengths, audio and sub-picture streams, palettes.
  LsdvdResult want = run_lsdvd(disc_dir), got = run_lsdvd(copy_dir);
  ASSERT_EQ(want.error, "");
  ASSERT_EQ(got.error, "");
  ASSERT_FALSE(want.disc.titles.empty());
  EXPECT_EQ(lsdvd_difference(want.disc, got.disc), "");
  // And the text report, as a person reads it, line for line.
  EXPECT_EQ(lsdvd(copy_dir), lsdvd(disc_dir));
}

// The comments of an annotated list file change nothing: it assembles to the
// same bytes as the plain one, without a message, on every sample disc.
TEST_P(DiscRoundTrip, AnAnnotatedListFileAssemblesToTheSameIfo) {
  std::string option = GetParam();
  if (!option.empty() && run_command("command -v dvdauthor spumux ffmpeg").status != 0)
    GTEST_SKIP() << "dvdauthor, spumux or ffmpeg is not installed (tools/bootstrap installs them)";
  BuiltDisc disc = built_disc(option);
  ASSERT_EQ(disc.error, "");
  const std::string original = disc.dir + "/VIDEO_TS";
  t.session().ifo.assembly.vob_dir = original;
  for (const std::string& ifo : ifo_names(original)) {
    SCOPED_TRACE(option + " " + ifo);
    std::vector<std::uint8_t> objects[2];
    std::size_t comments[2] = {};
    for (int annotated = 0; annotated < 2; ++annotated) {
      const std::string dir = t.dir.file(annotated ? "annotated" : "plain");
      fs::create_directories(dir);
      const std::string list = dir + "/" + base_name(ifo) + ".INI";
      open_path(t.session(), original + "/" + ifo, false);
      t.session().ifo.annotate_list_file = annotated == 1;
      t.shell.answer_file(list);
      disassemble_command(t.session());
      t.session().ifo.annotate_list_file = false;
      const std::string text = read_text(list);
      comments[annotated] = static_cast<std::size_t>(std::count(text.begin(), text.end(), ';'));
      t.shell.messages.clear();
      ASSERT_EQ(assemble(t, list, dir + "/" + ifo), AssemblyResult::written)
          << ::testing::PrintToString(captions(t.shell));
      EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
      objects[annotated] = read_file_bytes(dir + "/" + ifo);
    }
    EXPECT_EQ(comments[0], 0u);
    EXPECT_GT(comments[1], 10u);
    EXPECT_TRUE(objects[0] == objects[1]) << "the annotated list file gives another IFO";
  }
}

// "" is the committed sample, "--sets --menus" becomes "setsmenus".
std::string disc_name(const ::testing::TestParamInfo<const char*>& param) {
  std::string n;
  for (const char* c = param.param; *c; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
  return n.empty() ? std::string("committed") : n;
}

INSTANTIATE_TEST_SUITE_P(SampleDiscs, DiscRoundTrip,
                         ::testing::Values("", "--lpcm", "--ntsc", "--dts", "--sets", "--menus",
                                           "--split", "--sets --menus --split"),
                         disc_name);

}  // namespace
}  // namespace quillon::test
