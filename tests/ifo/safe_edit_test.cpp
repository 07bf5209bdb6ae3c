// Editing an IFO as authors do: disassemble a copy of a real disc, change the
// list file in an editor, assemble it over the IFO. An edit that went wrong
// must leave the IFO and its backup as they were, say so and exit 1; a good
// edit changes exactly its own bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ifo/vtsi_mat.h"
#include "ifo_fixture.h"

namespace quillon::test {
namespace {

namespace fs = std::filesystem;

std::string word(const std::string& s) {
  return "'" + s + "'";
}
std::string q(const std::string& args) {
  return std::string(QUILLON_BINARY) + " " + args;
}

// A list file's text edited the way a person does in an editor, line by line.
struct ListText {
  std::vector<std::string> lines;

  explicit ListText(const std::string& text) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  std::string text() const {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }
  // The line "key=..." in [section]; -1 when there is none.
  int find(const std::string& section, const std::string& key) const {
    bool in = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!lines[i].empty() && lines[i][0] == '[') in = lines[i] == "[" + section + "]";
      if (in && lines[i].rfind(key + "=", 0) == 0) return static_cast<int>(i);
    }
    return -1;
  }
  bool set(const std::string& section, const std::string& key, const std::string& value) {
    int i = find(section, key);
    if (i < 0) return false;
    lines[static_cast<std::size_t>(i)] = key + "=" + value;
    return true;
  }
  bool rename(const std::string& section, const std::string& key, const std::string& to) {
    int i = find(section, key);
    if (i < 0) return false;
    std::string& l = lines[static_cast<std::size_t>(i)];
    l = to + l.substr(key.size());
    return true;
  }
  // Every key of [section] that begins with from begins with to instead.
  bool rename_keys(const std::string& section, const std::string& from, const std::string& to) {
    bool in = false, any = false;
    for (std::string& l : lines) {
      if (!l.empty() && l[0] == '[') in = l == "[" + section + "]";
      if (in && l.rfind(from, 0) == 0) {
        l = to + l.substr(from.size());
        any = true;
      }
    }
    return any;
  }
  bool drop_section(const std::string& section) {
    auto begin = std::find(lines.begin(), lines.end(), "[" + section + "]");
    if (begin == lines.end()) return false;
    auto end = std::find_if(begin + 1, lines.end(),
                            [](const std::string& l) { return !l.empty() && l[0] == '['; });
    lines.erase(begin, end);
    return true;
  }
};

// A copy of the committed sample disc (tools/make-sample-disc) and its title
// set's list file, disassembled by the command line beside VIDEO_TS.
struct EditedDisc {
  TempDir dir;
  std::string video_ts = dir.file("VIDEO_TS");
  std::string list = dir.file("VTS_01_0.INI");
  std::string ifo = video_ts + "/VTS_01_0.IFO";
  std::string bup = video_ts + "/VTS_01_0.BUP";
  std::vector<std::uint8_t> ifo_before, bup_before;
  std::string list_text;

  EditedDisc() {
    fs::copy(fs::path(sample_path("VTS_01_0.IFO")).parent_path(), video_ts);
    ifo_before = read_file_bytes(ifo);
    bup_before = read_file_bytes(bup);
    auto d = run_command(q("disassemble " + word(ifo) + " -o " + word(list)));
    EXPECT_EQ(d.status, 0) << d.err;
    list_text = read_text(list);
  }
  CommandResult assemble(const ListText& edited, const std::string& options = "") {
    write_text(list, edited.text());
    return run_command(q("assemble " + word(list) + " -o " + word(ifo) + " --yes " + options));
  }
};

std::string last_line(const std::string& text) {
  std::string t = text;
  while (!t.empty() && t.back() == '\n') t.pop_back();
  auto nl = t.rfind('\n');
  return nl == std::string::npos ? t : t.substr(nl + 1);
}

struct BadEdit {
  const char* what;
  bool (*edit)(ListText&);
  const char* message;  // a part of what standard error says about it
};

const BadEdit kBadEdits[] = {
    {"a typo in a cell's key",
     [](ListText& l) {
       return l.rename("vts_pgcit01", "vts_pgc_c_pbit_cell002_pbtm", "vts_pgc_c_pbit_cell002_pbtn");
     },
     "vts_pgc_c_pbit_cell002_pbtm"},
    {"a typo in the chain's count key",
     [](ListText& l) { return l.rename("vts_pgcit01", "vts_pgc_cnt", "vts_pgc_cn"); },
     "vts_pgc_cnt"},
    {"a count in words", [](ListText& l) { return l.set("vtsi_mat", "vts_ast_ns", "three"); },
     "vts_ast_ns"},
    {"the cell address table deleted", [](ListText& l) { return l.drop_section("vts_c_adt"); },
     "VTS_C_ADT"},
    {"the part-of-title table deleted", [](ListText& l) { return l.drop_section("vts_ptt_srpt"); },
     "PTT_SRPTI"},
    {"the VOBU address map deleted", [](ListText& l) { return l.drop_section("vts_vobu_admap"); },
     "VTS_VOBU_ADMAP"},
    {"the title chain deleted", [](ListText& l) { return l.drop_section("vts_pgcit01"); },
     "vts_pgcit01"},
    // Values not wholly of their notation, or not of their field's width.
    {"a decimal with trailing junk",
     [](ListText& l) { return l.set("vts_pgcit01", "vts_pgc_c_pbit_cell002_fvobu_sa", "3x27"); },
     "In [vts_pgcit01] the value 3x27 of vts_pgc_c_pbit_cell002_fvobu_sa is not a number"},
    {"7 of an attribute's 16 hex digits",
     [](ListText& l) { return l.set("vtsi_mat", "vts_ast_atrt01", "04c1657"); },
     "In [vtsi_mat] the value 04c1657 of vts_ast_atrt01 has 7 hex digits; the field takes 16"},
    // Numbers the field can not hold, or DVD-Video does not allow.
    {"300 audio streams", [](ListText& l) { return l.set("vtsi_mat", "vts_ast_ns", "300"); },
     "the value 300 of vts_ast_ns does not fit: the field holds 0 to 8"},
    {"65536 audio streams", [](ListText& l) { return l.set("vtsi_mat", "vts_ast_ns", "65536"); },
     "the value 65536 of vts_ast_ns does not fit: the field holds 0 to 8"},
    {"a cell id of 300",
     [](ListText& l) { return l.set("vts_pgcit01", "vts_pgc_c_posit_cell002_cellid", "300"); },
     "vts_pgc_c_posit_cell002_cellid does not fit: the field holds 0 to 255"},
    {"a program starting at cell 300",
     [](ListText& l) { return l.set("vts_pgcit01", "vts_pgc_pgmap_prog_entry_cell02", "300"); },
     "vts_pgc_pgmap_prog_entry_cell02 does not fit: the field holds 0 to 255"},
    {"a time unit of 300 s",
     [](ListText& l) { return l.set("vts_tmapti", "vts_tmap01_tmu", "300"); },
     "vts_tmap01_tmu does not fit: the field holds 0 to 255"},
    {"70000 VOBs", [](ListText& l) { return l.set("vts_c_adt", "vts_vob_ns", "70000"); },
     "vts_vob_ns does not fit: the field holds 0 to 65535"},
    {"a negative sector", [](ListText& l) { return l.set("vts_vobu_admap", "vobu_sa0002", "-5"); },
     "vobu_sa0002 does not fit: the field holds 0 to 4294967295"},
    {"a sector in words",
     [](ListText& l) { return l.set("vts_vobu_admap", "vobu_sa0002", "twelve"); },
     "the value twelve of vobu_sa0002 is not a number"},
    // Lists counted by their keys: a typo must not truncate them silently.
    {"a VOBU key with a digit short",
     [](ListText& l) { return l.rename("vts_vobu_admap", "vobu_sa0005", "vobu_sa005"); },
     "the list ends where vobu_sa0005 is missing"},
    {"a cell address key with a digit short",
     [](ListText& l) { return l.rename_keys("vts_c_adt", "c_002_vob001_", "c_002_vob01_"); },
     "the cells are numbered with a gap"},
    {"a command count above the commands present",
     [](ListText& l) { return l.set("vts_pgcit01", "vts_pgc_cmdt_post_ns", "2"); },
     "vts_pgc_post2"},
};

TEST(SafeEdit, AnEditThatReportsAProblemWritesNothingAndExitsOne) {
  for (const BadEdit& e : kBadEdits) {
    SCOPED_TRACE(e.what);
    EditedDisc disc;
    ListText edited(disc.list_text);
    ASSERT_TRUE(e.edit(edited));
    auto r = disc.assemble(edited);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(e.message), std::string::npos) << r.err;
    EXPECT_NE(last_line(r.err).find("nothing was written"), std::string::npos) << r.err;
    EXPECT_EQ(read_file_bytes(disc.ifo), disc.ifo_before);
    EXPECT_EQ(read_file_bytes(disc.bup), disc.bup_before);
    // Nothing beside them either: no temporary file left behind.
    std::size_t files = 0;
    for (const auto& f : fs::directory_iterator(disc.video_ts)) files += f.is_regular_file();
    EXPECT_EQ(files, 6u);
  }
}

TEST(SafeEdit, ForceWritesAnywayAndSaysSo) {
  EditedDisc disc;
  ListText edited(disc.list_text);
  ASSERT_TRUE(edited.set("vtsi_mat", "vts_ast_ns", "three"));
  auto r = disc.assemble(edited, "--force");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("written anyway"), std::string::npos) << r.err;
  auto ifo = read_file_bytes(disc.ifo);
  ASSERT_EQ(ifo.size(), disc.ifo_before.size());
  EXPECT_EQ(ifo[vtsi::kAudioCount], 0);  // the field the problem left 0
}

}  // namespace
}  // namespace quillon::test
