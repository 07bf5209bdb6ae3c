// Editing an IFO as authors do: disassemble a copy of a real disc, change the
// list file in an editor, assemble it over the IFO. An edit that went wrong
// must leave the IFO and its backup as they were, say so and exit 1; a good
// edit changes exactly its own bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "ifo_fixture.h"
#include "platform/format.h"
#include "support/lsdvd_reader.h"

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
  // The lines of [section] sorted, as an editor's "sort lines" does.
  bool sort_section(const std::string& section) {
    auto begin = std::find(lines.begin(), lines.end(), "[" + section + "]");
    if (begin == lines.end()) return false;
    auto end = std::find_if(begin + 1, lines.end(),
                            [](const std::string& l) { return !l.empty() && l[0] == '['; });
    std::sort(begin + 1, end);
    return true;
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
    {"the chapter lines sorted", [](ListText& l) { return l.sort_section("vts_ptt_srpt"); },
     "come before ttu_sa01: a title's chapters are the keys between its ttu_saNN and the next"},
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

TEST(SafeEdit, EachMessageNamesItsSectionAndChain) {
  // One key missing from each of the disc's three chains (two menus, one
  // title): the chains share their caption, so only the text tells them apart.
  EditedDisc disc;
  ListText edited(disc.list_text);
  std::erase_if(edited.lines,
                [](const std::string& l) { return l.find("_pgc_uop_ctl=") != std::string::npos; });
  ASSERT_TRUE(edited.set("vts_tmapt", "vts_tmap_ns", "x"));
  auto r = disc.assemble(edited);
  EXPECT_EQ(r.status, 1) << r.err;
  for (const char* line :
       {"Statement missing in vts_pgcit: vtsm_pgc_uop_ctl in [vtsm_lu01_01], menu chain 1 of "
        "language unit 1\n",
        "Statement missing in vts_pgcit: vtsm_pgc_uop_ctl in [vtsm_lu01_02], menu chain 2 of "
        "language unit 1\n",
        "Statement missing in vts_pgcit: vts_pgc_uop_ctl in [vts_pgcit01], title chain 1\n",
        "Syntax error!: In [vts_tmapt] the value x of vts_tmap_ns is not a number\n"})
    EXPECT_NE(r.err.find(line), std::string::npos) << line << r.err;
}

// A list file whose every chain is missing (65,535 empty sections), or
// where each chain lacks its keys: millions of problems, a few lines each
// kind, then one line counting the rest of it, then the total.
TEST(SafeEdit, MillionsOfProblemsPrintAFewLinesOfEachKind) {
  struct Case {
    const char* what;
    std::size_t chains;
    const char* body;  // of each chain's section after the first
  };
  const Case cases[] = {{"empty sections", 65535, ""},
                        {"one key a chain", 3000, "vts_pgc_c_pbit_cell001_cat=00000000\n"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EditedDisc disc;
    ListText edited(disc.list_text);
    ASSERT_TRUE(edited.set("vts_pgcit", "vts_pgci_srp_ns", std::to_string(k.chains)));
    std::string text = edited.text();
    for (std::size_t n = 2; n <= k.chains; ++n) text += format("[vts_pgcit%02zu]\n", n) + k.body;
    write_text(disc.list, text);
    auto r = run_command(q("assemble " + word(disc.list) + " -o " + word(disc.ifo) + " --yes"));
    EXPECT_EQ(r.status, 1);
    const auto lines = static_cast<std::size_t>(std::count(r.err.begin(), r.err.end(), '\n'));
    EXPECT_LE(lines, 30u) << r.err.substr(0, 4000);
    EXPECT_NE(r.err.find("more messages like these, not shown"), std::string::npos);
    EXPECT_NE(last_line(r.err).find("problems found"), std::string::npos) << last_line(r.err);
    EXPECT_EQ(read_file_bytes(disc.ifo), disc.ifo_before);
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

// The bytes at which two files of one size differ.
std::vector<std::size_t> differing(const std::vector<std::uint8_t>& a,
                                   const std::vector<std::uint8_t>& b) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) out.push_back(i);
  return out;
}

// A plain round trip keeps what the list file can carry, beyond the fields:
// the sample disc given what other authoring tools write, a reserved byte
// set (VMGI_MAT byte 47), an unused audio entry and an empty command table.
TEST(SafeEdit, APlainRoundTripKeepsReservedBytesAndAnEmptyCommandTable) {
  TempDir dir;
  const std::string video_ts = dir.file("VIDEO_TS");
  fs::copy(fs::path(sample_path("VTS_01_0.IFO")).parent_path(), video_ts);
  const std::string vmg_ifo = video_ts + "/VIDEO_TS.IFO", vts_ifo = video_ts + "/VTS_01_0.IFO";
  auto vmg = read_file_bytes(vmg_ifo);
  auto vts = read_file_bytes(vts_ifo);
  vmg[47] = 0x01;
  // The first-play chain's one pre-command taken out, its table left as a header.
  constexpr std::size_t kTable = 1024 + 236;
  ASSERT_EQ(get_be16(vmg, kTable), 1);
  ASSERT_EQ(get_be32(vmg, 128), kTable + 16 - 1);
  put_be16(vmg, kTable, 0);
  put_be16(vmg, kTable + 6, 7);
  std::fill(vmg.begin() + kTable + 8, vmg.begin() + kTable + 16, 0);
  put_be32(vmg, 128, kTable + 8 - 1);
  ASSERT_EQ(vts[515], 2);  // two audio streams: the third entry is no field's
  vts[516 + 2 * 8] = 0x42;
  vts[1000] = 0x07;
  write_bytes(vmg_ifo, vmg);
  write_bytes(vts_ifo, vts);
  // No menu VOB in the title set: the assembly computes its start as 0 where
  // the disc says 9, the only field a round trip changes (see the README).
  auto vts_expected = vts;
  put_be32(vts_expected, vtsi::kMenuVobsSa, 0);

  fs::create_directory(dir.file("again"));
  struct Round {
    std::string ifo;
    std::vector<std::uint8_t> expected;
    const char* list;
  };
  for (const Round& r :
       {Round{vmg_ifo, vmg, "VIDEO_TS.INI"}, Round{vts_ifo, vts_expected, "VTS_01_0.INI"}}) {
    SCOPED_TRACE(r.list);
    const std::string list = dir.file(r.list), again = dir.file(std::string("again/") + r.list);
    auto d = run_command(q("disassemble " + word(r.ifo) + " -o " + word(list)));
    ASSERT_EQ(d.status, 0) << d.err;
    auto a = run_command(q("assemble " + word(list) + " -o " + word(r.ifo) + " --yes"));
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(differing(read_file_bytes(r.ifo), r.expected), std::vector<std::size_t>{});
    EXPECT_EQ(read_file_bytes(r.ifo).size(), r.expected.size());
    // The second round's list file is the first's: nothing moves (cmdt_sa did).
    d = run_command(q("disassemble " + word(r.ifo) + " -o " + word(again)));
    ASSERT_EQ(d.status, 0) << d.err;
    std::string first = read_text(list), second = read_text(again);
    if (r.ifo == vts_ifo) {
      ASSERT_NE(first.find("vtsm_vobs_sa=9\n"), std::string::npos);
      first.replace(first.find("vtsm_vobs_sa=9\n"), 15, "vtsm_vobs_sa=0\n");
    }
    EXPECT_EQ(second, first);
  }
}

struct GoodEdit {
  const char* what;
  bool (*edit)(ListText&);
  std::size_t bytes;  // how many bytes of the IFO the edit changes
  // What lsdvd reports after it, made from what it reported before.
  void (*expect)(LsdvdDisc&);
};

const GoodEdit kGoodEdits[] = {
    {"the first audio stream's language",
     [](ListText& l) { return l.set("vtsi_mat", "vts_ast_atrt01", "04c1667200000000"); }, 2,
     [](LsdvdDisc& d) { d.titles[0].audio[0].langcode = "fr"; }},
    {"the second cell a second longer",
     [](ListText& l) { return l.set("vts_pgcit01", "vts_pgc_c_pbit_cell002_pbtm", "00000340"); }, 1,
     [](LsdvdDisc& d) {
       d.titles[0].cells[1].length_ms += 1000;
       d.titles[0].chapters[1].length_ms += 1000;
     }},
    {"a user operation prohibited",
     [](ListText& l) { return l.set("vts_pgcit01", "vts_pgc_uop_ctl", "00000004"); }, 1,
     [](LsdvdDisc&) {}},
};

TEST(SafeEdit, AGoodEditChangesItsOwnBytesAndTheBackupAlike) {
  EditedDisc disc;
  // The unedited list file first: the disc as this assembly writes it.
  auto plain = disc.assemble(ListText(disc.list_text));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto baseline = read_file_bytes(disc.ifo);
  EXPECT_EQ(read_file_bytes(disc.bup), baseline);
  const bool have_lsdvd = run_command("command -v lsdvd >/dev/null").status == 0;
  LsdvdResult before = have_lsdvd ? run_lsdvd(disc.dir.path()) : LsdvdResult{};
  for (const GoodEdit& e : kGoodEdits) {
    SCOPED_TRACE(e.what);
    ListText edited(disc.list_text);
    ASSERT_TRUE(e.edit(edited));
    auto r = disc.assemble(edited);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto ifo = read_file_bytes(disc.ifo);
    ASSERT_EQ(ifo.size(), baseline.size());
    EXPECT_EQ(differing(ifo, baseline).size(), e.bytes);
    // The backup has the same bytes: libdvdread would otherwise read a stale one.
    EXPECT_EQ(read_file_bytes(disc.bup), ifo);
    if (!have_lsdvd) continue;
    LsdvdResult after = run_lsdvd(disc.dir.path());
    ASSERT_EQ(after.error, "");
    LsdvdDisc expected = before.disc;
    e.expect(expected);
    if (!after.disc.titles.empty() && !after.disc.titles[0].audio.empty())
      expected.titles[0].audio[0].language = after.disc.titles[0].audio[0].language;
    EXPECT_EQ(lsdvd_difference(expected, after.disc), "");
  }
}

// A title added as an author would: a copy of the title chain as chain 2, a
// second title unit in the title set whose chapters are its programs, and a
// second title in the video manager's title table. Both IFOs keep their size;
// only the three tables' sectors change, and libdvdread reads the new title
// as the first one's twin and the rest of the disc as before.
TEST(SafeEdit, ATitleAddedIsReadByLsdvdAndChangesOnlyItsTables) {
  EditedDisc disc;
  const std::string vmg_ifo = disc.video_ts + "/VIDEO_TS.IFO";
  const std::string vmg_list = disc.dir.file("VIDEO_TS.INI");
  auto d = run_command(q("disassemble " + word(vmg_ifo) + " -o " + word(vmg_list)));
  ASSERT_EQ(d.status, 0) << d.err;
  auto assemble_vmg = [&](const ListText& l) {
    write_text(vmg_list, l.text());
    return run_command(q("assemble " + word(vmg_list) + " -o " + word(vmg_ifo) + " --yes"));
  };
  // The plain list files first: the disc as this assembly writes it.
  ASSERT_EQ(disc.assemble(ListText(disc.list_text)).status, 0);
  ListText vmg_text(read_text(vmg_list));
  ASSERT_EQ(assemble_vmg(vmg_text).status, 0);
  const auto vts_before = read_file_bytes(disc.ifo), vmg_before = read_file_bytes(vmg_ifo);
  const bool have_lsdvd = run_command("command -v lsdvd >/dev/null").status == 0;
  LsdvdResult before = have_lsdvd ? run_lsdvd(disc.dir.path()) : LsdvdResult{};

  ListText vts(disc.list_text);
  ASSERT_TRUE(vts.set("vts_ptt_srpt", "vts_ttu_ns", "2"));
  int last = vts.find("vts_ptt_srpt", "ptt_srp_pgcn_001_003");
  ASSERT_GE(last, 0);
  vts.lines.insert(vts.lines.begin() + last + 1,
                   {"ttu_sa02=24", "ptt_srp_pgcn_002_001=true", "ptt_srp_pgcn_002_002=true",
                    "ptt_srp_pgcn_002_003=true"});
  ASSERT_TRUE(vts.set("vts_pgcit", "vts_pgci_srp_ns", "2"));
  int sa = vts.find("vts_pgcit", "vts_pgci_sa01");
  ASSERT_GE(sa, 0);
  vts.lines.insert(vts.lines.begin() + sa + 1, "vts_pgc_cat02=82000000");  // entry chain of title 2
  auto chain = std::find(vts.lines.begin(), vts.lines.end(), "[vts_pgcit01]");
  ASSERT_NE(chain, vts.lines.end());
  auto chain_end = std::find_if(chain + 1, vts.lines.end(),
                                [](const std::string& l) { return !l.empty() && l[0] == '['; });
  std::vector<std::string> copy(chain, chain_end);
  copy[0] = "[vts_pgcit02]";
  vts.lines.insert(chain_end, copy.begin(), copy.end());

  ASSERT_TRUE(vmg_text.set("vmg_ptt_srpt", "vts_ttu_ns", "2"));
  int title = vmg_text.find("vmg_ptt_srpt", "vts_sa01");
  ASSERT_GE(title, 0);
  vmg_text.lines.insert(vmg_text.lines.begin() + title + 1,
                        {"tt_pb_ty02=x3c", "tt_agl_ns02=1", "tt_ptt_ns02=3", "tt_ptl_id_fld02=0",
                         "vtsn02=1", "vts_ttn02=2", "vts_sa02=70"});

  auto r = disc.assemble(vts);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  r = assemble_vmg(vmg_text);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto vts_after = read_file_bytes(disc.ifo), vmg_after = read_file_bytes(vmg_ifo);
  EXPECT_EQ(read_file_bytes(disc.bup), vts_after);
  EXPECT_EQ(read_file_bytes(disc.video_ts + "/VIDEO_TS.BUP"), vmg_after);
  ASSERT_EQ(vts_after.size(), vts_before.size());
  ASSERT_EQ(vmg_after.size(), vmg_before.size());
  // The sector of each table the edit grew, as the management table places them.
  auto in_sector = [](const std::vector<std::uint8_t>& ifo, std::uint16_t sa_at, std::size_t at) {
    return at / 2048 == get_be32(ifo, sa_at);
  };
  for (std::size_t at : differing(vts_after, vts_before))
    EXPECT_TRUE(in_sector(vts_after, vtsi::kPttSrptSa, at) ||
                in_sector(vts_after, vtsi::kPgcitSa, at))
        << at;
  for (std::size_t at : differing(vmg_after, vmg_before))
    EXPECT_TRUE(in_sector(vmg_after, vmgi::kTtSrptSa, at)) << at;
  EXPECT_FALSE(differing(vts_after, vts_before).empty());
  EXPECT_FALSE(differing(vmg_after, vmg_before).empty());

  if (!have_lsdvd) GTEST_SKIP() << "lsdvd is not installed";
  LsdvdResult after = run_lsdvd(disc.dir.path());
  ASSERT_EQ(after.error, "");
  LsdvdDisc expected = before.disc;
  ASSERT_EQ(expected.titles.size(), 1u);
  LsdvdTitle twin = expected.titles[0];
  twin.number = 2;
  twin.title_in_set = 2;
  expected.titles.push_back(twin);
  EXPECT_EQ(lsdvd_difference(expected, after.disc), "");
}

TEST(SafeEdit, NoBupLeavesTheBackupAsItIs) {
  EditedDisc disc;
  ListText edited(disc.list_text);
  ASSERT_TRUE(edited.set("vtsi_mat", "vts_ast_atrt01", "04c1667200000000"));
  auto r = disc.assemble(edited, "--no-bup");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file_bytes(disc.ifo), disc.ifo_before);
  EXPECT_EQ(read_file_bytes(disc.bup), disc.bup_before);
}

TEST(SafeEdit, TheObjectMustBeOfTheListFilesKind) {
  EditedDisc disc;
  const std::string vmg = disc.video_ts + "/VIDEO_TS.IFO";
  const auto vmg_before = read_file_bytes(vmg);
  // A title set's list file over the video manager: refused, even forced.
  for (const char* force : {"", "--force"}) {
    auto r = run_command(q("assemble " + word(disc.list) + " -o " + word(vmg) + " --yes " + force));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("VIDEO_TS.IFO holds a video manager, but VTS_01_0.INI is the list file "
                         "of a title set"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file_bytes(vmg), vmg_before);
  }
  // Another title set's list file: only when forced.
  const std::string other = disc.dir.file("VTS_02_0.INI");
  write_text(other, disc.list_text);
  auto refused = run_command(q("assemble " + word(other) + " -o " + word(disc.ifo) + " --yes"));
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("VTS_02_0.INI is the list file of title set 2, VTS_01_0.IFO that of "
                             "title set 1: nothing was written"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(read_file_bytes(disc.ifo), disc.ifo_before);
  auto forced =
      run_command(q("assemble " + word(other) + " -o " + word(disc.ifo) + " --yes --force"));
  EXPECT_EQ(forced.status, 0) << forced.err;
}

TEST(SafeEdit, TheVobsAreMeasuredWhereTheyAreOrTheAssemblyStops) {
  EditedDisc disc;
  auto in_place = disc.assemble(ListText(disc.list_text));
  ASSERT_EQ(in_place.status, 0) << in_place.err;
  const auto placed = read_file_bytes(disc.ifo);
  // Disassembled into a folder of its own and assembled there: no VOB beside it.
  const std::string work = disc.dir.file("work");
  fs::create_directory(work);
  auto d = run_command("cd " + word(work) + " && " + q("disassemble " + word(disc.ifo)));
  ASSERT_EQ(d.status, 0) << d.err;
  auto there = run_command("cd " + word(work) + " && " + q("assemble VTS_01_0.INI --yes"));
  EXPECT_EQ(there.status, 1);
  EXPECT_NE(there.err.find("no VTS_01_1.VOB is in ."), std::string::npos) << there.err;
  EXPECT_FALSE(file_exists(work + "/VTS_01_0.IFO"));
  // A lower-case disc hears of its own spelling.
  auto lower = run_command("cd " + word(work) + " && cp VTS_01_0.INI vts_01_0.ini && " +
                           q("assemble vts_01_0.ini --yes"));
  EXPECT_EQ(lower.status, 1);
  EXPECT_NE(lower.err.find("no vts_01_1.vob is in ."), std::string::npos) << lower.err;
  // --vobs naming a VOB file, or nothing: no folder to measure, for either kind of IFO.
  const std::string vmg = disc.dir.file("VIDEO_TS.INI");
  ASSERT_EQ(
      run_command(q("disassemble " + word(disc.video_ts + "/VIDEO_TS.IFO") + " -o " + word(vmg)))
          .status,
      0);
  const std::pair<std::string, std::string> lists[] = {
      {work + "/VTS_01_0.INI", work + "/VTS_01_0.IFO"}, {vmg, work + "/VIDEO_TS.IFO"}};
  const std::pair<std::string, std::string> folders[] = {
      {disc.video_ts + "/VTS_01_1.VOB", "it is not a folder"},
      {disc.dir.file("nowhere"), "there is no such folder"}};
  for (const auto& [list, object] : lists)
    for (const auto& [vobs, says] : folders) {
      auto refused = run_command(
          q("assemble " + word(list) + " -o " + word(object) + " --yes --vobs " + word(vobs)));
      EXPECT_EQ(refused.status, 1) << list << " " << vobs;
      EXPECT_NE(refused.err.find("Can not measure the VOB files in " + vobs + ": " + says),
                std::string::npos)
          << refused.err;
    }
  EXPECT_FALSE(file_exists(work + "/VTS_01_0.IFO"));
  EXPECT_FALSE(file_exists(work + "/VIDEO_TS.IFO"));
  // --vobs measures the disc's VOBs: the same bytes as in place.
  auto measured = run_command("cd " + word(work) + " && " +
                              q("assemble VTS_01_0.INI --yes --vobs " + word(disc.video_ts)));
  ASSERT_EQ(measured.status, 0) << measured.err;
  EXPECT_EQ(read_file_bytes(work + "/VTS_01_0.IFO"), placed);
}

TEST(SafeEdit, NamesFollowTheCaseOfTheDiscsFiles) {
  EditedDisc disc;
  // A mount that shows the disc's names in lower case.
  for (const auto& f : fs::directory_iterator(disc.video_ts)) {
    std::string name = f.path().filename().string();
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    fs::rename(f.path(), f.path().parent_path() / name);
  }
  const std::string vts = disc.video_ts + "/vts_01_0.ifo";
  auto d = run_command("cd " + word(disc.video_ts) + " && " + q("disassemble vts_01_0.ifo"));
  ASSERT_EQ(d.status, 0) << d.err;
  ASSERT_TRUE(file_exists(disc.video_ts + "/vts_01_0.ini"));
  ListText edited(read_text(disc.video_ts + "/vts_01_0.ini"));
  ASSERT_TRUE(edited.set("vtsi_mat", "vts_ast_atrt01", "04c1667200000000"));
  write_text(disc.video_ts + "/vts_01_0.ini", edited.text());
  auto a = run_command("cd " + word(disc.video_ts) + " && " + q("assemble vts_01_0.ini --yes"));
  ASSERT_EQ(a.status, 0) << a.err;
  // The edit reached the disc's own file, not a new one beside it.
  EXPECT_FALSE(file_exists(disc.video_ts + "/vts_01_0.IFO"));
  auto ifo = read_file_bytes(vts);
  ASSERT_GT(ifo.size(), 520u);
  EXPECT_EQ(ifo[518], 'f');
  EXPECT_EQ(read_file_bytes(disc.video_ts + "/vts_01_0.bup"), ifo);
}

}  // namespace
}  // namespace quillon::test
