// Title set IFO assembly: the section "vtsi_mat", placement, the measuring of
// the title set's VOB files with its warnings, and the stops that must leave an
// existing object file alone.
#include "ifo/vtsi_mat.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ifo/placement.h"
#include "ifo/vob_files.h"
#include "ifo_fixture.h"

namespace quillon::test {
namespace {

constexpr const char* kOld = "the object file as it was before";

struct VtsAssembly : ::testing::Test {
  TestSession t;
  std::string list = t.dir.file("VTS_01_0.INI");
  std::string object = t.dir.file("VTS_01_0.IFO");

  AssemblyResult run(const std::string& text) {
    write_text(list, text);
    // Forced: the fields a reported key leaves 0 are the matter here.
    return assemble(t, list, object, AssemblyDoubt::force);
  }
  std::vector<std::uint8_t> out() { return read_file_bytes(object); }
  void expect_old_file_kept() { EXPECT_EQ(read_text(object), kOld); }
};

TEST_F(VtsAssembly, OnlyAnEmptyChainTableAndNoVobFiles) {
  ASSERT_EQ(run(vts_list_text()), AssemblyResult::written);
  EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
  auto b = out();
  // The management table and the program chain table without a chain.
  ASSERT_EQ(b.size(), 4096u);
  EXPECT_EQ(be32_at(b, vtsi::kPgcitSa), 1u);
  for (std::uint16_t off :
       {vtsi::kPttSrptSa, vtsi::kMenuPgciUtSa, vtsi::kTmaptSa, vtsi::kMenuCAdtSa,
        vtsi::kMenuVobuAdmapSa, vtsi::kCAdtSa, vtsi::kVobuAdmapSa})
    EXPECT_EQ(be32_at(b, off), 0u) << off;
  EXPECT_EQ(be32_at(b, vtsi::kVtsiEa), 1u);
  EXPECT_EQ(be32_at(b, vtsi::kMatEa), 2047u);
  EXPECT_EQ(be32_at(b, vtsi::kMenuVobsSa), 0u);
  EXPECT_EQ(be32_at(b, vtsi::kTitleVobsSa), 2u);
  EXPECT_EQ(be32_at(b, vtsi::kVtsEa), 3u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 12), "DVDVIDEO-VTS");
  EXPECT_EQ(b[vtsi::kVersion], 0x11);
  EXPECT_EQ(b[vtsi::kVideo], 0x53);
}

TEST(Placement, TablesFollowEachOtherAndAbsentOnesGetZero) {
  struct Case {
    std::vector<std::uint32_t> sizes;
    std::uint32_t first;
    std::vector<std::uint32_t> starts;
    std::uint32_t sum;
  };
  const Case cases[] = {
      // A one-sector VTS_PTT_SRPT and a two-sector VTS_PGCIT behind the management table.
      {{1, 2, 0, 0, 0, 0, 0, 0}, 1, {1, 2, 0, 0, 0, 0, 0, 0}, 3},
      // Video manager: TT_SRPT 1, no VMGM_PGCI_UT, no PTL_MAIT, VTS_ATRT 1, VMGM_C_ADT 1.
      {{1, 0, 0, 1, 1, 0}, 1, {1, 0, 0, 2, 3, 0}, 3},
      // A first-play chain that fills two sectors moves the first table to sector 2.
      {{1, 0, 0, 0, 0, 0}, 2, {2, 0, 0, 0, 0, 0}, 1},
      {{0, 0, 0}, 1, {0, 0, 0}, 0},
      {{0, 3, 0, 5}, 1, {0, 1, 0, 4}, 8},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> starts(c.sizes.size(), 99);
    EXPECT_EQ(place_sectors(c.sizes, c.first, starts), c.sum);
    EXPECT_EQ(starts, c.starts);
  }
}

TEST_F(VtsAssembly, MenuFileSizesAndTheirQuestions) {
  struct Case {
    std::uintmax_t length;
    std::vector<Answer> answers;
    std::vector<std::string> messages;  // captions are all "Would you like to continue?"
    bool written;
    std::uint32_t menu_sectors;
  };
  const std::string menu = object_directory(object) + "/vts_01_0.vob";
  const std::string too_big =
      "Warning! Menu file " + menu + " exceeds maximum size allowed in DVD-Video standards.";
  const std::string odd = "Warning! Menu file " + menu +
                          " is not divisble by 2048, a requirement of DVD-Video standards.";
  const Case cases[] = {
      {1073739776, {}, {}, true, 524287},
      {1073739777, {Answer::yes, Answer::yes}, {too_big, odd}, true, 524288},
      {1073739777, {Answer::no}, {too_big}, false, 0},
      {1073739777, {Answer::yes, Answer::no}, {too_big, odd}, false, 0},
      {2049, {Answer::yes}, {odd}, true, 2},
      {4096, {}, {}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    write_text(object, kOld);
    make_sized_file(menu, c.length);
    t.shell.messages.clear();
    t.shell.answers.assign(c.answers.begin(), c.answers.end());
    AssemblyResult r = run(vts_list_text());
    std::vector<std::string> texts;
    for (const Message& m : t.shell.messages) {
      texts.push_back(m.text);
      EXPECT_EQ(m.caption, "Would you like to continue?");
      EXPECT_EQ(m.type, MessageType::yes_no);
    }
    EXPECT_EQ(texts, c.messages);
    if (!c.written) {
      EXPECT_EQ(r, AssemblyResult::stopped);
      expect_old_file_kept();
      continue;
    }
    ASSERT_EQ(r, AssemblyResult::written);
    auto b = out();
    EXPECT_EQ(be32_at(b, vtsi::kMenuVobsSa), 2u);
    EXPECT_EQ(be32_at(b, vtsi::kTitleVobsSa), 2 + c.menu_sectors);
    EXPECT_EQ(be32_at(b, vtsi::kVtsEa), 3 + c.menu_sectors);
  }
}

TEST_F(VtsAssembly, TitleFileWarningsComeInOrderAndNoStopsAtTheFirst) {
  const std::string title = t.dir.file("vts_01_1.vob");
  make_sized_file(title, 1073709057);
  write_text(object, kOld);
  ASSERT_EQ(run(vts_list_text()), AssemblyResult::stopped);
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_NE(t.shell.messages[0].text.find("exceeds maximum size"), std::string::npos);
  expect_old_file_kept();

  t.shell.messages.clear();
  t.shell.answer(Answer::yes);
  t.shell.answer(Answer::yes);
  ASSERT_EQ(run(vts_list_text()), AssemblyResult::written);
  ASSERT_EQ(t.shell.messages.size(), 2u);
  EXPECT_NE(t.shell.messages[1].text.find("is not divisble by 2048"), std::string::npos);
  // Rounded up to whole sectors: 524273 sectors of title VOBs.
  EXPECT_EQ(be32_at(out(), vtsi::kVtsEa), 3u + 524273u);
}

TEST_F(VtsAssembly, TitleFilesCountUpToTheFirstMissingNumberWhateverTheirCase) {
  make_sized_file(t.dir.file("VTS_01_1.VOB"), 10 * 2048);
  make_sized_file(t.dir.file("vts_01_3.vob"), 100 * 2048);
  ASSERT_EQ(run(vts_list_text()), AssemblyResult::written);
  EXPECT_TRUE(t.shell.messages.empty());
  auto b = out();
  EXPECT_EQ(be32_at(b, vtsi::kTitleVobsSa), 2u);
  EXPECT_EQ(be32_at(b, vtsi::kVtsEa), 13u);
}

TEST_F(VtsAssembly, NineLargestTitleFilesBreakTheTitleSetLimit) {
  for (int i = 1; i <= 9; ++i)
    make_sized_file(t.dir.file("VTS_01_" + std::to_string(i) + ".VOB"), vtsi::kMaxTitleVob);
  write_text(object, kOld);
  ASSERT_EQ(run(vts_list_text()), AssemblyResult::stopped);
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].text, "The Video Title Set for " + object +
                                          " exceeds the maximum size allowed in DVD-Video "
                                          "standards.");
  EXPECT_EQ(t.shell.messages[0].caption, "Standards violation error!");
  expect_old_file_kept();

  // Seven of them stay under 8,000,000,000 bytes.
  std::filesystem::remove(t.dir.file("VTS_01_8.VOB"));
  t.shell.messages.clear();
  ASSERT_EQ(run(vts_list_text()), AssemblyResult::written);
  EXPECT_EQ(be32_at(out(), vtsi::kVtsEa), 3u + 7u * (vtsi::kMaxTitleVob / 2048));
}

TEST_F(VtsAssembly, TitleSetNumberComesFromTheObjectFileName) {
  EXPECT_EQ(title_set_number("/x/VTS_01_0.IFO"), 1);
  EXPECT_EQ(title_set_number("VTS_12_0.IFO"), 12);
  EXPECT_EQ(title_set_number("/x/out.IFO"), 0);
  EXPECT_EQ(title_set_number("abc"), 0);

  // out.IFO looks for vts_00_0.vob.
  object = t.dir.file("out.IFO");
  make_sized_file(t.dir.file("VTS_00_0.VOB"), 3 * 2048);
  make_sized_file(t.dir.file("vts_01_0.vob"), 50 * 2048);
  ASSERT_EQ(run(vts_list_text()), AssemblyResult::written);
  auto b = out();
  EXPECT_EQ(be32_at(b, vtsi::kMenuVobsSa), 2u);
  EXPECT_EQ(be32_at(b, vtsi::kTitleVobsSa), 5u);
}

TEST_F(VtsAssembly, IdentifierMissingStopsAndAWrongOneGoesOn) {
  write_text(object, kOld);
  ASSERT_EQ(run(vts_list_text("", {"vts_id"})), AssemblyResult::stopped);
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].text, "VTS ID is missing");
  EXPECT_EQ(t.shell.messages[0].caption, "IFO assembler error!");
  expect_old_file_kept();

  // "$" in front of a value marks it missing as well.
  t.shell.messages.clear();
  ASSERT_EQ(run(vts_list_text("vts_id=$DVDVIDEO-VTS\n", {"vts_id"})), AssemblyResult::stopped);
  expect_old_file_kept();

  t.shell.messages.clear();
  ASSERT_EQ(run(vts_list_text("vts_id=DVDVIDEO-VTX and more\n", {"vts_id"})),
            AssemblyResult::written);
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].text, "Illegal VTS_ID field");
  EXPECT_EQ(t.shell.messages[0].caption, "Syntax error!");
  auto b = out();
  EXPECT_EQ(std::string(b.begin(), b.begin() + 12), "DVDVIDEO-VTX");
  EXPECT_EQ(b[12], 0);  // the identifier is cut at its 12 bytes; vts_ea follows
}

// Bytes no field holds come back from their keys; a key naming a field's
// byte (with the counts as read) or a byte beyond the sector is reported.
TEST_F(VtsAssembly, ReservedBytesAreStoredWhereNoFieldHoldsThem) {
  struct Case {
    std::string extra;
    std::size_t at;  // the byte the key names, when it is stored
    std::uint8_t value;
    std::vector<std::string> messages;
  };
  const std::string three =
      "vts_ast_atrt01=0000000000000000\nvts_ast_atrt02=0000000000000000\n"
      "vts_ast_atrt03=0000000000000000\n";
  const Case cases[] = {
      {"reserved_byte047=01\nreserved_byte2047=ff\n", 47, 1, {}},
      // Entry 4 of the audio list lies beyond a count of 3: no field holds it.
      {three + "vts_ast_ns=3\nreserved_byte540=a5\n", 540, 0xa5, {}},
      {three + "vts_ast_atrt04=0000000000000000\nvts_ast_ns=4\nreserved_byte540=a5\n",
       0,
       0,
       {"Syntax error!: In [vtsi_mat] the value a5 of reserved_byte540 names byte 540, which "
        "vts_ast_atrt04 holds"}},
      {"reserved_byte034=01\n",
       0,
       0,
       {"Syntax error!: In [vtsi_mat] the value 01 of reserved_byte034 names byte 34, which "
        "vts_cat holds"}},
      {"reserved_byte2048=01\n",
       0,
       0,
       {"Syntax error!: In [vtsi_mat] the value 01 of reserved_byte2048 names a byte beyond the "
        "2048 of the table"}},
      {"reserved_byte047=1\n",
       0,
       0,
       {"Syntax error!: In [vtsi_mat] the value 1 of reserved_byte047 has 1 hex digits; the field "
        "takes 2"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.extra);
    t.shell.messages.clear();
    std::vector<std::string> omit;
    if (k.extra.find("vts_ast_ns=") != std::string::npos) omit = {"vts_ast_ns"};
    std::string text = vts_list_text(k.extra, omit);
    ASSERT_EQ(run(text), AssemblyResult::written);
    EXPECT_EQ(captions(t.shell), k.messages);
    auto b = out();
    if (k.at) {
      EXPECT_EQ(b[k.at], k.value);
    }
    if (k.extra.find("2047") != std::string::npos) {
      EXPECT_EQ(b[2047], 0xff);
    }
  }
}

TEST_F(VtsAssembly, MissingKeysAreReportedOneByOneAndLeaveTheirFieldsZero) {
  ASSERT_EQ(run(vts_list_text("", {"vern", "vts_v_atr", "vts_spst_ns"})), AssemblyResult::written);
  std::vector<std::string> expected = {"Statement missing in vtsi_mat: vern in [vtsi_mat]",
                                       "Statement missing in vtsi_mat: vts_v_atr in [vtsi_mat]",
                                       "Statement missing in vtsi_mat: vts_spst_ns in [vtsi_mat]"};
  EXPECT_EQ(captions(t.shell), expected);
  auto b = out();
  EXPECT_EQ(b[vtsi::kVersion], 0);
  EXPECT_EQ(b[vtsi::kVideo], 0);
  EXPECT_EQ(b[vtsi::kMenuVideo], 0x53);
}

TEST_F(VtsAssembly, MenuVideoAttributesAreOneNumberTitleVideoAttributesTwoBytes) {
  // Written alike as "%02x%02x", but the menu's is read back as a number of its
  // field's width and the title's byte by byte: a short value is a number to
  // the first and a byte string of the wrong length to the second.
  ASSERT_EQ(run(vts_list_text("vtsm_v_atr=53\nvts_v_atr=53\nvts_cat=x1f\n",
                              {"vtsm_v_atr", "vts_v_atr", "vts_cat"})),
            AssemblyResult::written);
  EXPECT_EQ(captions(t.shell),
            std::vector<std::string>{"Syntax error!: In [vtsi_mat] the value 53 of vts_v_atr has 2 "
                                     "hex digits; the field takes 4"});
  auto b = out();
  EXPECT_EQ(get_be16(b, vtsi::kMenuVideo), 0x0053);
  EXPECT_EQ(get_be16(b, vtsi::kVideo), 0);
  EXPECT_EQ(be32_at(b, vtsi::kCategory), 0x1fu);
}

TEST_F(VtsAssembly, StreamListsFollowTheirCountsAndStayInsideTheSector) {
  std::string extra;
  for (int i = 1; i <= 10; ++i)
    extra +=
        "vts_ast_atrt" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=ffffffffffffffff\n";
  extra += "vts_spst_atrt01=0100656e0000\n";
  // The table's 8 entries are read, and no key beyond them is asked for.
  ASSERT_EQ(
      run(vts_list_text(extra + "vts_ast_ns=8\nvts_spst_ns=2\n", {"vts_ast_ns", "vts_spst_ns"})),
      AssemblyResult::written);
  EXPECT_EQ(captions(t.shell), std::vector<std::string>{
                                   "Statement missing in vtsi_mat: vts_spst_atrt02 in [vtsi_mat]"});
  auto b = out();
  EXPECT_EQ(b[vtsi::kAudioCount], 8);
  for (std::size_t i = vtsi::kAudio; i < vtsi::kAudio + 64; ++i) ASSERT_EQ(b[i], 0xff) << i;
  EXPECT_EQ(b[vtsi::kAudio + 64], 0);  // 580, past the last entry
  EXPECT_EQ(b[vtsi::kSubpCount], 2);
  EXPECT_EQ(b[vtsi::kSubp], 0x01);
  EXPECT_EQ(b[vtsi::kSubp + 2], 'e');

  // More streams than DVD-Video allows: reported with the limit; none are read.
  t.shell.messages.clear();
  ASSERT_EQ(run(vts_list_text(extra + "vts_ast_ns=200\n", {"vts_ast_ns"})),
            AssemblyResult::written);
  EXPECT_EQ(captions(t.shell),
            std::vector<std::string>{"Syntax error!: In [vtsi_mat] the value 200 "
                                     "of vts_ast_ns does not fit: the field "
                                     "holds 0 to 8"});
  EXPECT_EQ(out()[vtsi::kAudioCount], 0);
}

TEST_F(VtsAssembly, UnreadableMenuFileStops) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const std::string menu = t.dir.file("vts_01_0.vob");
  make_sized_file(menu, 2048);
  ::chmod(menu.c_str(), 0);
  write_text(object, kOld);
  ASSERT_EQ(run(vts_list_text()), AssemblyResult::stopped);
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].caption, "File system error!");
  EXPECT_EQ(t.shell.messages[0].text.rfind("Can not open ", 0), 0u);
  expect_old_file_kept();
}

TEST_F(VtsAssembly, WrongKindOfListFileNameOrNoPlaceForTheObjectFile) {
  std::string other = t.dir.file("title.ini");
  write_text(other, vts_list_text());
  write_text(object, kOld);
  EXPECT_EQ(assemble(t, other, object), AssemblyResult::stopped);
  EXPECT_EQ(captions(t.shell),
            std::vector<std::string>{"Unknown file type: Can not determin the type of IFO to "
                                     "assemble. File name should start with either VIDEO_TS "
                                     "or VTS_"});
  expect_old_file_kept();

  t.shell.messages.clear();
  write_text(list, vts_list_text());
  std::string nowhere = t.dir.file("no/such/dir/VTS_01_0.IFO");
  EXPECT_EQ(assemble(t, list, nowhere), AssemblyResult::not_created);
  EXPECT_EQ(captions(t.shell),
            std::vector<std::string>{"File system error!: Can not create " + nowhere +
                                     ": can not write in directory " + t.dir.file("no/such/dir") +
                                     ": No such file or directory"});
  t.shell.messages.clear();
  EXPECT_EQ(assemble(t, list, ""), AssemblyResult::not_created);
  EXPECT_EQ(assemble(t, list, t.dir.path()), AssemblyResult::not_created);
  EXPECT_TRUE(is_directory(t.dir.path()));
  // No temporary file is left behind by any of them.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(t.dir.path())) entries += !e.is_directory();
  EXPECT_EQ(entries, 3);  // the two list files and the old object file
}

}  // namespace
}  // namespace quillon::test
