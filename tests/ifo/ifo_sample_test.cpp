// The contents page, Details and the disassemble and assemble commands on the
// committed sample disc (made by dvdauthor), checked against lsdvd where it
// reports the same facts, and round trips through the list file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/file_commands.h"
#include "ifo/ifo_drivers.h"
#include "ifo/list_file.h"
#include "ifo/registry.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "ifo_fixture.h"
#include "platform/format.h"
#include "platform/profile_file.h"

namespace quillon::test {
namespace {

std::vector<std::string> contents_of(TestSession& t, const std::string& path) {
  open_path(t.session(), path, false);
  return t.lines();
}

// Disassembles the file shown into path through the disassemble command.
void disassemble_to(TestSession& t, const std::string& ifo, const std::string& path) {
  open_path(t.session(), ifo, false);
  t.shell.answer_file(path);
  disassemble_command(t.session());
}

ProfileFile load(const std::string& path) {
  ProfileFile p;
  EXPECT_TRUE(p.load(path));
  return p;
}

// Keys of a section with their values, in file order.
std::vector<std::pair<std::string, std::string>> section(
    const ProfileFile& p, const std::string& name, const std::vector<std::string>& skip = {}) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& k : p.keys(name))
    if (std::find(skip.begin(), skip.end(), k) == skip.end())
      out.emplace_back(k, p.get(name, k, ""));
  return out;
}

// The keys the whole-file assembly computes instead of reading.
std::vector<std::string> computed_keys(std::span<const FieldRow> fields) {
  std::vector<std::string> out;
  for (const FieldRow& f : fields)
    if (!f.assembled) out.push_back(f.key);
  return out;
}

bool in_computed_field(std::span<const FieldRow> fields, std::size_t off) {
  for (const FieldRow& f : fields)
    if (!f.assembled && f.key != std::string_view("vts_id") &&
        f.key != std::string_view("vmg_id") && off >= f.offset &&
        off < std::size_t{f.offset} + f.width)
      return true;
  return false;
}

TEST(SampleContents, PagesListEveryTableOfTheirSide) {
  TestSession t;
  auto vts = contents_of(t, sample_path("VTS_01_0.IFO"));
  ASSERT_EQ(vts.size(), 12u);
  EXPECT_EQ(vts[0], "VTSI_MAT IFO File: Video Title Set Information Management Table");
  // dvdauthor starts the (empty) menu VOBs where the title VOBs start, behind the 9-sector IFO.
  EXPECT_EQ(vts[1], "VTSM_VOB: VTS Menu VOB starts at sector address: 9");
  EXPECT_EQ(vts[2], "VTS_VOB: VTS VOB starts at sector address: 9");

  auto vmg = contents_of(t, sample_path("VIDEO_TS.IFO"));
  ASSERT_EQ(vmg.size(), 10u);
  EXPECT_EQ(vmg[0], "VMGI_MAT IFO File: Video Manager Information Management Table");
  EXPECT_EQ(vmg[1], "VMGM_VOB: VMG Menu VOB starts at sector address: 6");
  EXPECT_EQ(vmg[5], "** VMG_MAIT IFO File: There is no Parental Management Information Table.");
  EXPECT_EQ(vmg[7], "** VMG_TXTDT_MGI IFO File: There is no Text Data Manager information.");

  // Every table line begins with the prefix Details and disassembly find it by.
  std::vector<std::string> prefixes;
  for (const IfoTable& tab : ifo_tables())
    if (tab.side == IfoSide::vmg) prefixes.push_back(tab.prefix);
  std::vector<std::string> vmg_tables(vmg.begin(), vmg.end());
  vmg_tables.erase(vmg_tables.begin() + 1);  // the menu VOB line
  ASSERT_EQ(vmg_tables.size(), prefixes.size());
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    const std::string& line = vmg_tables[i];
    bool absent = line.rfind("** ", 0) == 0;
    std::string name = prefixes[i];
    EXPECT_NE(line.find(absent ? name.substr(0, 7) : name), std::string::npos) << line;
    if (!absent) {
      EXPECT_EQ(line.rfind(name, 0), 0u) << line;
    }
  }
}

TEST(Registry, EveryRowHasTheStepsTheDriversCallWithoutAsking) {
  for (const IfoTable& t : ifo_tables()) {
    EXPECT_NE(t.view_header, nullptr) << t.prefix;
    if (t.placement != Placement::own_sectors) continue;
    EXPECT_NE(t.assemble, nullptr) << t.prefix;
    EXPECT_NE(t.size, nullptr) << t.prefix;
    EXPECT_NE(t.write, nullptr) << t.prefix;
  }
}

TEST(SampleContents, DetailsShowsTheTableAndPressedAgainTheContentsPage) {
  TestSession t;
  auto page = contents_of(t, sample_path("VIDEO_TS.IFO"));
  t.listing().select(0);
  details_command(t.session());
  EXPECT_TRUE(t.file().details_mode);
  ASSERT_GT(t.lines().size(), 30u);
  EXPECT_EQ(t.lines()[0], "VMG Identifier: DVDVIDEO-VMG");
  t.file().current_record = 7;
  details_command(t.session());
  EXPECT_FALSE(t.file().details_mode);
  EXPECT_EQ(t.file().current_record, 0u);
  EXPECT_EQ(t.lines(), page);

  // Lines that name no decoded table do nothing.
  for (int line : {1, 5, 7}) {
    t.listing().select(line);
    details_command(t.session());
    EXPECT_FALSE(t.file().details_mode) << page[line];
    EXPECT_EQ(t.lines(), page);
  }
}

TEST(SampleContents, DetailsOfTheManagementTablesAgreeWithTheFiles) {
  TestSession t;
  contents_of(t, sample_path("VTS_01_0.IFO"));
  ASSERT_TRUE(show_ifo_table_details(t.session(), "VTSI_MAT IFO File"));
  std::vector<std::string> expected = {
      "VTS Identifier: DVDVIDEO-VTS",
      // 9 IFO sectors, 519 title VOB sectors, 9 backup sectors, counted from 0.
      "End address of VTS: 536",
      "End address of VTSI: 8",
      "Specification version number: 1.1",
      "VTS Category: 00000000",
      "End byte address of VTSI_MAT: 2047",
      "Start sector address of VTSM_VOBS: 9",
      "Start sector address of VTSTT_VOBS: 9",
      "Start sector address of VTS_PTT_SRPT: 1",
      "Start sector address of VTS_PGCIT: 2",
      "Start sector address of VTSM_PGCI_UT: 3",
      "Start sector address of VTS_TMAPT: 4",
      "Start sector address of VTSM_C_ADT: 5",
      "Start sector address of VTSM_VOBU_ADMAP: 6",
      "Start sector address of VTS_C_ADT: 7",
      "Start sector address of VTS_VOBU_ADMAP: 8",
      "Video attributes of VTSM_VOBS: 5300",
      "Number of audio streams in VTSM_VOBS: 0",
      "VTSM Audio attributes: 0000000000000000",
      "Number of VTSM subpicture streams: 0",
      "VTSM subpicture attributes: 000000000000",
      "Video attributes of VTSTT_VOBS: 5300",
      "Number of audio streams in VTSTT_VOBS: 2",
      "  Audio 1 attributes: 04c1656e00000000",
      "  Audio 2 attributes: 4441646500000000",
      "Number of subpicture streams in VTSTT_VOBS: 1",
      "  Subpicture stream 1 attributes: 0100656e0000",
  };
  EXPECT_EQ(t.lines(), expected);
  auto file_sectors = [](const std::string& name) {
    return static_cast<int>(std::filesystem::file_size(sample_path(name)) / 2048);
  };
  EXPECT_EQ(file_sectors("VTS_01_0.IFO"), 9);
  EXPECT_EQ(file_sectors("VTS_01_1.VOB"), 519);

  contents_of(t, sample_path("VIDEO_TS.IFO"));
  ASSERT_TRUE(show_ifo_table_details(t.session(), "VMGI_MAT"));
  const auto& l = t.lines();
  std::vector<std::string> head(l.begin(), l.begin() + 12);
  std::vector<std::string> expected_head = {
      "VMG Identifier: DVDVIDEO-VMG",
      "End address of VMG: 69",  // 6 IFO + 58 menu VOB + 6 backup sectors, from 0
      "End address of VMGI: 5",
      "Specification version number: 1.1",
      "VMG Category: 0",
      "VMG Number of Vols: 1 This Vol: 1 Disk side ID: 1",
      "VMG Number of Title Sets: 1",
      "VMG Provider ID: DVDAuthor 0.7.2",
      "VMG POS Code: 00000000",
      "End byte address of VMGI_MAT: 1275",
      "Start byte address of First Play PGC FP_PGC: 1024",
      "Start sector address of VMGM_VOBS: 6",
  };
  EXPECT_EQ(head, expected_head);
  auto fp = std::find(l.begin(), l.end(), "VMG First Play PGC:");
  ASSERT_NE(fp, l.end());
  EXPECT_EQ(fp[1], "  PGC: Number of Programs: 0");
  EXPECT_EQ(file_sectors("VIDEO_TS.VOB"), 58);
}

// lsdvd (libdvdread) reads the same files; where it reports a fact the Details show, they agree.
TEST(SampleContents, ManagementTablesAgreeWithLsdvd) {
  TestSession t;
  std::string disc = std::string(QUILLON_TEST_DATA) + "/sample";
  CommandResult r = run_command("lsdvd -x -Oy '" + disc + "' 2>/dev/null");
  if (r.status != 0 || r.out.find("'track'") == std::string::npos)
    GTEST_SKIP() << "lsdvd is not installed or cannot read the sample";
  const std::string& py = r.out;
  // Every value of a key in lsdvd's Python-style output, quotes removed.
  auto all = [&](const std::string& key) {
    std::vector<std::string> out;
    const std::string tag = "'" + key + "' : ";
    for (auto at = py.find(tag); at != std::string::npos; at = py.find(tag, at + 1)) {
      std::size_t from = at + tag.size(), to = py.find_first_of(",\n", from);
      std::string v = py.substr(from, to - from);
      if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
      out.push_back(v);
    }
    return out;
  };

  contents_of(t, sample_path("VIDEO_TS.IFO"));
  show_ifo_table_details(t.session(), "VMGI_MAT");
  auto vts_numbers = all("vts");
  ASSERT_FALSE(vts_numbers.empty());
  int title_sets = 0;
  for (const auto& v : vts_numbers) title_sets = std::max(title_sets, std::stoi(v));
  const auto& vl = t.lines();
  EXPECT_NE(std::find(vl.begin(), vl.end(), format("VMG Number of Title Sets: %d", title_sets)),
            vl.end());
  EXPECT_NE(std::find(vl.begin(), vl.end(), "VMG Provider ID: " + all("provider_id").at(0)),
            vl.end());

  contents_of(t, sample_path("VTS_01_0.IFO"));
  show_ifo_table_details(t.session(), "VTSI_MAT");
  const auto& l = t.lines();
  auto value = [&](const std::string& label) -> std::string {
    for (const std::string& line : l)
      if (line.rfind(label, 0) == 0) return line.substr(label.size());
    ADD_FAILURE() << "no line " << label;
    return {};
  };
  auto byte = [](const std::string& hex, int i) {
    return std::stoi(hex.substr(static_cast<std::size_t>(2 * i), 2), nullptr, 16);
  };

  // Audio: count, coding, sampling rate, channels, language.
  auto langs = all("langcode"), formats = all("format"), freqs = all("frequency"),
       channels = all("channels");
  int audio = std::stoi(value("Number of audio streams in VTSTT_VOBS: "));
  ASSERT_EQ(static_cast<std::size_t>(audio), channels.size());
  const char* coding[] = {"ac3", "?", "mpeg1", "mpeg2ext", "lpcm", "?", "dts", "?"};
  for (int n = 1; n <= audio; ++n) {
    std::string a = value(format("  Audio %d attributes: ", n));
    std::size_t i = static_cast<std::size_t>(n - 1);
    EXPECT_EQ(coding[byte(a, 0) >> 5], formats.at(i + 1)) << a;  // formats[0] is the video's
    EXPECT_EQ((byte(a, 1) >> 4 & 3) == 0 ? "48000" : "96000", freqs.at(i)) << a;
    EXPECT_EQ((byte(a, 1) & 7) + 1, std::stoi(channels.at(i))) << a;
    EXPECT_EQ(a.substr(4, 4), format("%02x%02x", langs.at(i)[0], langs.at(i)[1])) << a;
  }
  // Sub-pictures: count and language.
  int subp = std::stoi(value("Number of subpicture streams in VTSTT_VOBS: "));
  ASSERT_EQ(langs.size(), static_cast<std::size_t>(audio + subp));
  for (int n = 1; n <= subp; ++n) {
    std::string sp = value(format("  Subpicture stream %d attributes: ", n));
    const std::string& lang = langs.at(static_cast<std::size_t>(audio + n - 1));
    EXPECT_EQ(sp.substr(4, 4), format("%02x%02x", lang[0], lang[1])) << sp;
  }
  // Video: PAL or NTSC and the aspect ratio.
  std::string v = value("Video attributes of VTSTT_VOBS: ");
  EXPECT_EQ((byte(v, 0) >> 4 & 3) == 1 ? "PAL" : "NTSC", all("format").at(0));
  EXPECT_EQ((byte(v, 0) >> 2 & 3) == 3 ? "16/9" : "4/3", all("aspect").at(0));
  // Start sectors: the title VOBs begin behind the IFO, and the title set ends with
  // the backup IFO after lsdvd's last cell sector.
  auto last = all("last_sector");
  ASSERT_FALSE(last.empty());
  int title_sa = std::stoi(value("Start sector address of VTSTT_VOBS: "));
  int vtsi_ea = std::stoi(value("End address of VTSI: "));
  EXPECT_EQ(title_sa, vtsi_ea + 1);
  EXPECT_EQ(std::stoi(value("End address of VTS: ")),
            title_sa + std::stoi(last.back()) + 1 + vtsi_ea);
}

TEST(SampleContents, TableWithoutStartSectorIsAbsentAndDetailsIgnoresIt) {
  TestSession t;
  auto bytes = read_file_bytes(sample_path("VTS_01_0.IFO"));
  put_be32(bytes, vtsi::kTmaptSa, 0);
  std::string path = t.dir.file("VTS_01_0.IFO");
  write_bytes(path, bytes);
  auto page = contents_of(t, path);
  ASSERT_EQ(page.size(), 12u);
  EXPECT_EQ(page[7], "** VTS_TMAPTI IFO File: There is no Video Title Set Time Map Table");
  t.listing().select(7);
  details_command(t.session());
  EXPECT_FALSE(t.file().details_mode);
  EXPECT_EQ(t.lines(), page);
  // Never tried as a video manager.
  Bytes vmg = t.session().ifo.vmgi_mat;
  EXPECT_TRUE(std::all_of(vmg.begin(), vmg.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(SampleContents, FilesOfNeitherKindAndCutFiles) {
  TestSession t;
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> page;
  };
  std::vector<std::uint8_t> text = {'N', 'O', 'T', ' ', 'A', 'N', ' ',
                                    'I', 'F', 'O', '!', '!', 'x'};
  std::vector<std::uint8_t> vts(12);
  std::copy_n("DVDVIDEO-VTS", 12, vts.begin());
  const Case cases[] = {
      {text, {"Illegal IFO file starte code NOT AN IFO!!"}},
      {{'A', 'B', 0, 'C'}, {"Illegal IFO file starte code AB"}},
      {{}, {"Illegal IFO file starte code "}},
      // The identifier alone: no start sector is there to read,
      {vts,
       {"VTSI_MAT IFO File: Video Title Set Information Management Table",
        "** VTSM_VOB: There is no VTS Menu VOB", "** VTS_VOB: There is no VTS VOB",
        "** PTT_SRPTI IFO File: There is no Part of title search pointer table.",
        "** VTS_PGCITI IFO File: There is no Video title set Program Chain Information Table",
        "** VTSM_PGCI_UT File: There is no Video Title Set Menu PGCI Unit Table",
        "** VTSM_LU File: There is no Video Title Set Menu Language Unit Table",
        "** VTS_TMAPTI IFO File: There is no Video Title Set Time Map Table",
        "** VTSM_C_ADT IFO File: There is no Video Title Set Menu Cell Address Table",
        "** VTSM_VOBU_ADMAP IFO File: There is no Video Title Set Menu VOBU Address Map Table",
        "** VTS_C_ADT IFO File: There is no Video Title Set Cell Address Table",
        "** VTS_VOBU_ADMAP IFO File: There is no Video Title Set Menu VOBU Address Map Table",
        // and says where the file ends, below the page.
        "** The file ends after 12 bytes, inside VTSI_MAT"}},
  };
  for (const Case& c : cases) {
    std::string path = t.dir.file("X.IFO");
    write_bytes(path, c.bytes);
    EXPECT_EQ(contents_of(t, path), c.page);
  }
}

TEST(SampleContents, CountsBeyondTheAttributeTablesShowAndWriteOnlyTheEntriesThatExist) {
  TestSession t;
  auto bytes = read_file_bytes(sample_path("VTS_01_0.IFO"));
  bytes[vtsi::kAudioCount] = 255;
  bytes[vtsi::kSubpCount] = 33;
  std::string path = t.dir.file("VTS_01_0.IFO");
  write_bytes(path, bytes);
  contents_of(t, path);
  ASSERT_TRUE(show_ifo_table_details(t.session(), "VTSI_MAT"));
  const auto& l = t.lines();
  EXPECT_EQ(std::count_if(l.begin(), l.end(),
                          [](const std::string& s) { return s.rfind("  Audio ", 0) == 0; }),
            8);
  EXPECT_EQ(
      std::count_if(l.begin(), l.end(),
                    [](const std::string& s) { return s.rfind("  Subpicture stream", 0) == 0; }),
      32);
  EXPECT_NE(std::find(l.begin(), l.end(), "  VTSI_MAT has attributes for 8 audio streams only"),
            l.end());

  std::string list = t.dir.file("VTS_01_0.INI");
  disassemble_to(t, path, list);
  ProfileFile p = load(list);
  EXPECT_EQ(p.get("vtsi_mat", "vts_ast_ns", ""), "255");
  EXPECT_TRUE(p.has("vtsi_mat", "vts_ast_atrt08"));
  EXPECT_FALSE(p.has("vtsi_mat", "vts_ast_atrt09"));
  EXPECT_TRUE(p.has("vtsi_mat", "vts_spst_atrt32"));
  EXPECT_FALSE(p.has("vtsi_mat", "vts_spst_atrt33"));
}

TEST(SampleDisassembly, ProposesTheListFileAndWritesNothingOffTheContentsPage) {
  TestSession t;
  std::string list = t.dir.file("VIDEO_TS.INI");
  open_path(t.session(), sample_path("VIDEO_TS.IFO"), false);
  t.shell.answer_file(std::nullopt);
  disassemble_command(t.session());
  ASSERT_EQ(t.shell.dialogs.size(), 1u);
  EXPECT_EQ(t.shell.dialogs[0].file_name, "VIDEO_TS.INI");
  EXPECT_EQ(t.shell.dialogs[0].filter, "IFO List File(*.INI)|*.INI|");
  EXPECT_EQ(t.shell.dialogs[0].initial_dir, path_directory(sample_path("VIDEO_TS.IFO")));
  EXPECT_FALSE(file_exists(list));

  // On a Details page no line names a table: the list file of that name stays as it was.
  write_text(list, "[mine]\nkey=value\n");
  t.listing().select(0);
  details_command(t.session());
  ASSERT_TRUE(t.file().details_mode);
  t.shell.answer_file(list);
  disassemble_command(t.session());
  EXPECT_EQ(read_text(list), "[mine]\nkey=value\n");
  EXPECT_TRUE(t.shell.messages.empty());

  // From the contents page the old file is replaced as a whole.
  details_command(t.session());
  t.shell.answer_file(list);
  disassemble_command(t.session());
  ProfileFile p = load(list);
  std::vector<std::string> names = p.section_names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "vmgi_mat");
  EXPECT_EQ(names[1], "fp_pgci");
  EXPECT_EQ(p.keys("vmgi_mat").front(), "vmg_id");
  EXPECT_EQ(p.keys("vmgi_mat").size(), 24u);
  EXPECT_EQ(p.get("vmgi_mat", "vlms_id", ""), "x0001000101000000");
  EXPECT_EQ(p.get("vmgi_mat", "vmgm_v_atr", ""), "x5300");
}

// The disassembly finds its tables in the file, not in the lines shown: whatever the
// listing holds (any table's Details, nothing at all), and wherever its selection is, it
// writes the same list file as from the contents page, and leaves the selection alone.
TEST(SampleDisassembly, WritesTheTablesOfTheFileWhateverTheListingShows) {
  for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO"}) {
    SCOPED_TRACE(name);
    TestSession t;
    IfoContext& c = t.ifo();
    auto disassembly = [&] {
      start_list_file(c, std::string());
      disassemble_tables(c);
      return c.ifo.list_file.serialize();
    };
    std::vector<std::string> page = contents_of(t, sample_path(name));
    const std::string expected = disassembly();
    ASSERT_FALSE(expected.empty());
    for (int i = 0; i < static_cast<int>(page.size()); ++i) {
      SCOPED_TRACE(page[static_cast<std::size_t>(i)]);
      t.listing().select(i);
      details_command(t.session());
      const int selected = t.listing().selected();
      EXPECT_EQ(disassembly(), expected);
      EXPECT_EQ(t.listing().selected(), selected);
      if (t.file().details_mode) details_command(t.session());
    }
    t.listing().clear();
    EXPECT_EQ(disassembly(), expected);
  }
}

// Disassemble, assemble, disassemble: the sections built here come back the
// same, apart from the start sectors and end addresses the assembly computes
// (the tables not assembled yet are placed as absent).
template <typename Check>
void round_trip(const std::string& ifo, const std::string& name, const std::string& vob,
                std::span<const FieldRow> fields, const std::vector<std::string>& sections,
                Check check_bytes) {
  TestSession t;
  std::string dir = t.dir.path();
  // Each object file has the sample's VOB beside it, to be measured.
  for (const char* d : {"/1", "/2", "/3"}) {
    std::filesystem::create_directory(dir + d);
    std::filesystem::copy_file(sample_path(vob), dir + d + "/" + vob);
  }
  std::string list1 = dir + "/1/" + name + ".INI", list2 = dir + "/2/" + name + ".INI",
              list3 = dir + "/3/" + name + ".INI";
  std::string object = dir + "/1/" + name + ".IFO", object2 = dir + "/2/" + name + ".IFO";

  disassemble_to(t, sample_path(ifo), list1);
  ASSERT_EQ(assemble(t, list1, object), AssemblyResult::written);
  EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
  EXPECT_FALSE(t.file().is_open());  // the assembly closes the file shown
  check_bytes(read_file_bytes(sample_path(ifo)), read_file_bytes(object));

  disassemble_to(t, object, list2);
  ProfileFile p1 = load(list1), p2 = load(list2);
  EXPECT_EQ(p2.section_names(), p1.section_names());
  std::vector<std::string> computed = computed_keys(fields);
  for (const std::string& sec : sections) {
    std::vector<std::string> skip = sec == sections[0] ? computed : std::vector<std::string>{};
    EXPECT_EQ(section(p2, sec, skip), section(p1, sec, skip)) << sec;
    EXPECT_EQ(p2.keys(sec), p1.keys(sec)) << sec;
  }
  // From then on nothing moves: the second assembly gives the same bytes and list.
  ASSERT_EQ(assemble(t, list2, object2), AssemblyResult::written);
  EXPECT_EQ(read_file_bytes(object2), read_file_bytes(object));
  disassemble_to(t, object2, list3);
  EXPECT_EQ(read_text(list3), read_text(list2));
}

TEST(SampleRoundTrip, TitleSetKeepsEveryFieldItCarries) {
  round_trip("VTS_01_0.IFO", "VTS_01_0", "VTS_01_1.VOB", vtsi_mat_fields(), {"vtsi_mat"},
             [](const std::vector<std::uint8_t>& original, const std::vector<std::uint8_t>& b) {
               // The IFO is the management table and the S sectors of the tables
               // assembled so far; the title VOB follows it.
               const std::uint32_t S = be32_at(b, vtsi::kVtsiEa);
               ASSERT_EQ(b.size(), 2048u * (S + 1));
               for (std::size_t i = 0; i < 2048; ++i)
                 if (!in_computed_field(vtsi_mat_fields(), i)) {
                   EXPECT_EQ(b[i], original[i]) << "offset " << i;
                 }
               EXPECT_EQ(be32_at(b, vtsi::kMenuVobsSa), 0u);
               EXPECT_EQ(be32_at(b, vtsi::kTitleVobsSa), S + 1);
               EXPECT_EQ(be32_at(b, vtsi::kVtsEa), S + S + 1 + 519);
               EXPECT_EQ(be32_at(b, vtsi::kMatEa), 2047u);
             });
}

TEST(SampleRoundTrip, VideoManagerKeepsItsFieldsAndFirstPlayChain) {
  round_trip("VIDEO_TS.IFO", "VIDEO_TS", "VIDEO_TS.VOB", vmgi_mat_fields(), {"vmgi_mat", "fp_pgci"},
             [](const std::vector<std::uint8_t>& original, const std::vector<std::uint8_t>& b) {
               // One sector of management table and first-play chain, then the tables.
               const std::uint32_t S = be32_at(b, vmgi::kVmgiEa);
               ASSERT_EQ(b.size(), 2048u * (S + 1));
               std::uint32_t end = be32_at(original, vmgi::kMatEa);
               ASSERT_EQ(end, 1275u);
               EXPECT_EQ(be32_at(b, vmgi::kMatEa), end);
               for (std::size_t i = 0; i <= end; ++i)
                 if (!in_computed_field(vmgi_mat_fields(), i)) {
                   EXPECT_EQ(b[i], original[i]) << "offset " << i;
                 }
               EXPECT_EQ(be32_at(b, vmgi::kFirstPlaySa), 1024u);
               EXPECT_EQ(be32_at(b, vmgi::kMenuVobsSa), S + 1);
               EXPECT_EQ(be32_at(b, vmgi::kVmgEa), 2 * (S + 1) + 58 - 1);
             });
}

TEST(SampleRoundTrip, FirstPlayChainWithProgramsCellsAndCommandsComesBackUnchanged) {
  TestSession t;
  std::string list = t.dir.file("VIDEO_TS.INI"), object = t.dir.file("VIDEO_TS.IFO");
  disassemble_to(t, sample_path("VIDEO_TS.IFO"), list);
  ProfileFile p = load(list);
  const char* fp = "fp_pgci";
  p.set(fp, "pgc_cnt", "00000202");  // 2 programs, 2 cells
  p.set(fp, "pgc_cmdt_post_ns", "1");
  p.set(fp, "pgc_post1", "3002000000010000");
  p.set(fp, "pgc_cmdt_cmds_ns", "1");
  p.set(fp, "pgc_cell1", "2004000000010000");
  p.set(fp, "pgc_pgmap_prog_entry_cell01", "1");
  p.set(fp, "pgc_pgmap_prog_entry_cell02", "2");
  for (int c = 1; c <= 2; ++c) {
    std::string k = format("pgc_c_pbit_cell%03d_", c);
    p.set(fp, k + "cat", "00000000");
    p.set(fp, k + "pbtm", "00000140");
    p.set(fp, k + "fvobu_sa", std::to_string(c * 100));
    p.set(fp, k + "filvu_ea", "0");
    p.set(fp, k + "lvobu_sa", std::to_string(c * 100 + 50));
    p.set(fp, k + "lvobu_ea", std::to_string(c * 100 + 99));
    std::string q = format("pgc_c_posit_cell%03d_", c);
    p.set(fp, q + "vobid", "1");
    p.set(fp, q + "cellid", std::to_string(c));
  }
  ASSERT_TRUE(p.save(list));
  ASSERT_EQ(assemble(t, list, object), AssemblyResult::written);
  EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));

  std::string again = t.dir.file("again/VIDEO_TS.INI");
  std::filesystem::create_directory(t.dir.file("again"));
  disassemble_to(t, object, again);
  ProfileFile q = load(again);
  // The table offsets are laid out afresh; every other key reads back as written.
  std::vector<std::string> offsets = {"pgc_cmdt_sa", "pgc_pgmap_sa", "pgc_c_pbit_sa",
                                      "pgc_c_posit_sa"};
  auto before = section(p, fp, offsets), after = section(q, fp, offsets);
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  EXPECT_EQ(q.get(fp, "pgc_cmdt_sa", ""), "236");
  EXPECT_EQ(q.get(fp, "pgc_pgmap_sa", ""), std::to_string(236 + 8 + 3 * 8));
  // 1024 + 236 + 8 + 24 + 2 + 48 + 8 bytes of chain.
  EXPECT_EQ(q.get("vmgi_mat", "vmgi_mat_ea", ""), std::to_string(1023 + 236 + 32 + 2 + 48 + 8));
}

TEST(SampleAssembleCommand, ChecksTheListFileNameAndProposesTheObjectFile) {
  struct Case {
    const char* name;
    bool legal;
  };
  const Case cases[] = {
      {"vts_01_0.ini", true},  {"VTS_01_0.INI", true}, {"video_ts.ini", true},
      {"VIDEO_TS.INI", true},  {"vts_1_0.ini", false}, {"vts_0a_0.ini", false},
      {"vts_01_x.ini", false}, {"menu.ini", false},    {"vts", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_legal_list_file_name(c.name), c.legal) << c.name;
    TestSession t;
    std::string list = t.dir.file(c.name);
    t.shell.answer_file(list);
    t.shell.answer_file(std::nullopt);  // cancel the object file dialog
    assemble_command(t.session());
    if (!c.legal) {
      ASSERT_EQ(t.shell.messages.size(), 1u) << c.name;
      EXPECT_EQ(t.shell.messages[0].text,
                "The file " + list + " is not a legal DVD-Video file type name");
      EXPECT_EQ(t.shell.messages[0].caption, "Operations error!");
      EXPECT_EQ(t.shell.dialogs.size(), 1u);
      continue;
    }
    EXPECT_TRUE(t.shell.messages.empty()) << c.name;
    ASSERT_EQ(t.shell.dialogs.size(), 2u);
    EXPECT_EQ(t.shell.dialogs[0].filter, "IFO List File(*.INI)|*.INI|");
    EXPECT_EQ(t.shell.dialogs[0].initial_dir, t.dir.path());  // the directory remembered
    EXPECT_EQ(t.shell.dialogs[1].filter, "IFO Object File(*.IFO)|*.IFO|");
    // The object's extension follows the list file's case, as the disc's files do.
    const bool lower = list.substr(list.size() - 3) == "ini";
    std::string proposed = list.substr(0, list.size() - 3) + (lower ? "ifo" : "IFO");
    EXPECT_EQ(t.shell.dialogs[1].file_name, proposed);
    EXPECT_EQ(t.shell.dialogs[1].initial_dir, t.dir.path());
    EXPECT_FALSE(file_exists(proposed));
  }
}

TEST(SampleAssembleCommand, BatchAssemblesAnyNameThatBeginsWithVts) {
  TestSession t;
  std::string list = t.dir.file("vts_1_0.ini");
  write_text(list, vts_list_text());
  std::string object = t.dir.file("VTS_01_0.IFO");
  t.session().ifo.list_file_path = list;
  t.session().ifo.object_file_path = object;
  EXPECT_TRUE(batch_assemble(t.session()));
  EXPECT_TRUE(t.shell.messages.empty());
  auto b = read_file_bytes(object);
  ASSERT_EQ(b.size(), 4096u);  // with the empty program chain table
  EXPECT_EQ(std::string(b.begin(), b.begin() + 12), "DVDVIDEO-VTS");
  // Only an object file that cannot be created keeps the window open.
  t.session().ifo.object_file_path = t.dir.file("missing/VTS_01_0.IFO");
  EXPECT_FALSE(batch_assemble(t.session()));
}

}  // namespace
}  // namespace quillon::test
