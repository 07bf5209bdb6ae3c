// Video manager IFO assembly: the section "vmgi_mat", the first-play chain and
// its room, placement behind it, the menu VOB, and the Details view of what was
// assembled.
#include "ifo/vmgi_mat.h"

#include <gtest/gtest.h>

#include "app/file_commands.h"
#include "ifo/registry.h"
#include "ifo_fixture.h"
#include "platform/format.h"

namespace quillon::test {
namespace {

constexpr const char* kOld = "the object file as it was before";

// A first-play chain with every fixed key, pre commands and program-map entries.
std::string fp_text(int pre_commands, int programs) {
  std::string t = "[fp_pgci]\n";
  t += format("pgc_cnt=0000%02x00\n", programs);
  t += "pgc_pb_tm=00000040\npgc_uop_ctl=00000000\n";
  for (int i = 1; i <= 8; ++i) t += format("pgc_ast_ctlt%02d=0000\n", i);
  for (int i = 1; i <= 32; ++i) t += format("pgc_spst_ctlt%02d=00000000\n", i);
  t += "pgc_nv_ctl=0000000000000000\n";
  for (int i = 1; i <= 16; ++i) t += format("pgc_sp_plt%02d=00108080\n", i);
  t += format("pgc_cmdt_pre_ns=%d\npgc_cmdt_post_ns=0\npgc_cmdt_cmds_ns=0\n", pre_commands);
  for (int i = 1; i <= pre_commands; ++i) t += format("pgc_pre%d=30020000000%d0000\n", i, i % 10);
  for (int i = 1; i <= programs; ++i) t += format("pgc_pgmap_prog_entry_cell%02d=%d\n", i, i);
  return t;
}

struct VmgAssembly : ::testing::Test {
  TestSession t;
  std::string list = t.dir.file("VIDEO_TS.INI");
  std::string object = t.dir.file("VIDEO_TS.IFO");

  AssemblyResult run(const std::string& text) {
    write_text(list, text);
    // Forced: the fields a reported key leaves 0 are the matter here.
    return assemble(t, list, object, AssemblyDoubt::force);
  }
  std::vector<std::uint8_t> out() { return read_file_bytes(object); }
};

TEST_F(VmgAssembly, WithoutFirstPlayChainTheManagementTableTakesOneSector) {
  ASSERT_EQ(run(vmg_list_text()), AssemblyResult::written);
  EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
  auto b = out();
  ASSERT_EQ(b.size(), 2048u);
  EXPECT_EQ(be32_at(b, vmgi::kFirstPlaySa), 0u);
  EXPECT_EQ(be32_at(b, vmgi::kMatEa), 1023u);
  EXPECT_EQ(be32_at(b, vmgi::kVmgiEa), 0u);
  EXPECT_EQ(be32_at(b, vmgi::kMenuVobsSa), 0u);
  EXPECT_EQ(be32_at(b, vmgi::kVmgEa), 1u);  // 2 x M - 1 with no menu VOB
  for (std::size_t i = 1024; i < 2048; ++i) ASSERT_EQ(b[i], 0) << i;
  EXPECT_EQ(std::string(b.begin() + vmgi::kProvider, b.begin() + vmgi::kProvider + 12),
            "Quillon test");
  EXPECT_EQ(get_be16(b, vmgi::kVolumes), 1);
  EXPECT_EQ(b[vmgi::kDiscSide], 1);
}

TEST_F(VmgAssembly, FirstPlayChainSizeDecidesTheSectorsOfTheManagementPart) {
  struct Case {
    int pre;
    int programs;
    bool written;
    std::uint32_t end_byte;
    std::uint32_t sectors;
  };
  const Case cases[] = {
      {0, 0, true, 1259, 1},    // the fixed part alone, 236 bytes
      {128, 0, true, 2291, 2},  // 236 + 8 + 128 x 8 = 1268 bytes, all the room there is
      {128, 1, false, 0, 0},    // two bytes of program map more: 1270
  };
  // A menu VOB shows where the IFO ends: it starts right behind it.
  make_sized_file(t.dir.file("VIDEO_TS.VOB"), 2048);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pre * 10 + c.programs);
    write_text(object, kOld);
    t.shell.messages.clear();
    AssemblyResult r = run(vmg_list_text(fp_text(c.pre, c.programs)));
    if (!c.written) {
      EXPECT_EQ(r, AssemblyResult::stopped);
      EXPECT_EQ(captions(t.shell),
                std::vector<std::string>{"Source code format error!: First Play PGC size "
                                         "exceeds maximum size allowed"});
      EXPECT_EQ(read_text(object), kOld);
      continue;
    }
    ASSERT_EQ(r, AssemblyResult::written);
    EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
    auto b = out();
    ASSERT_EQ(b.size(), 2048u * c.sectors);
    EXPECT_EQ(be32_at(b, vmgi::kFirstPlaySa), 1024u);
    EXPECT_EQ(be32_at(b, vmgi::kMatEa), c.end_byte);
    EXPECT_EQ(be32_at(b, vmgi::kVmgiEa), c.sectors - 1);
    EXPECT_EQ(be32_at(b, vmgi::kMenuVobsSa), c.sectors);
    EXPECT_EQ(be32_at(b, vmgi::kVmgEa), 2 * c.sectors + 1 - 1);
    // The chain lies at 1024: its command table right behind the fixed part.
    EXPECT_EQ(get_be16(b, 1024 + 228), c.pre ? 236 : 0);
    for (std::size_t i = c.end_byte + 1; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
  }
}

TEST_F(VmgAssembly, MenuVobIsMeasuredInWholeSectorsWhateverTheCaseOfItsName) {
  make_sized_file(t.dir.file("VIDEO_TS.VOB"), 2049);
  ASSERT_EQ(run(vmg_list_text()), AssemblyResult::written);
  auto b = out();
  EXPECT_EQ(be32_at(b, vmgi::kMenuVobsSa), 1u);
  EXPECT_EQ(be32_at(b, vmgi::kVmgEa), 2u * 1 + 2 - 1);
}

// The management part's reserved bytes come back; the first-play chain behind
// it is no reserved byte of it.
TEST_F(VmgAssembly, ReservedBytesOfTheManagementPartOnly) {
  ASSERT_EQ(run(vmg_list_text("reserved_byte047=01\nreserved_byte1023=02\n")),
            AssemblyResult::written);
  EXPECT_TRUE(t.shell.messages.empty()) << ::testing::PrintToString(captions(t.shell));
  auto b = out();
  EXPECT_EQ(b[47], 1);
  EXPECT_EQ(b[1023], 2);
  ASSERT_EQ(run(vmg_list_text("reserved_byte1024=01\n")), AssemblyResult::written);
  EXPECT_EQ(captions(t.shell), std::vector<std::string>{
                                   "Syntax error!: In [vmgi_mat] the value 01 of "
                                   "reserved_byte1024 names a byte beyond the 1024 of the table"});
}

TEST_F(VmgAssembly, MissingKeysIdentifierAndAWrongIdentifier) {
  ASSERT_EQ(run(vmg_list_text("", {"vmg_ns"})), AssemblyResult::written);
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].text, "vmg_ns in [vmgi_mat]");
  EXPECT_EQ(t.shell.messages[0].caption, "Statement missing in vmgi_mat");
  EXPECT_EQ(get_be16(out(), vmgi::kTitleSets), 0);

  write_text(object, kOld);
  t.shell.messages.clear();
  ASSERT_EQ(run(vmg_list_text("", {"vmg_id"})), AssemblyResult::stopped);
  EXPECT_EQ(captions(t.shell), std::vector<std::string>{"IFO assembler error!: VMG ID is missing"});
  EXPECT_EQ(read_text(object), kOld);

  t.shell.messages.clear();
  ASSERT_EQ(run(vmg_list_text("vmg_id=DVDVIDEO-VTS\n", {"vmg_id"})), AssemblyResult::written);
  EXPECT_EQ(captions(t.shell), std::vector<std::string>{"Syntax error!: Illegal VIDEO_TS field"});
}

TEST_F(VmgAssembly, DetailsAfterAssemblyShowWhatWasAssembled) {
  std::string text =
      vmg_list_text("vern=1.0\nvmgm_ast_ns=3\nvmgm_ast_atr=x0102030000000000\nvmg_cat=x0001fe00\n",
                    {"vern", "vmgm_ast_ns", "vmgm_ast_atr", "vmg_cat"});
  ASSERT_EQ(run(text), AssemblyResult::written);
  EXPECT_EQ(out()[vmgi::kVersion], 0x10);
  view_vmgi_mat(t.ifo(), *table_of_line("VMGI_MAT"));
  const auto& l = t.lines();
  auto has = [&](const std::string& line) {
    return std::find(l.begin(), l.end(), line) != l.end();
  };
  EXPECT_TRUE(has("Specification version number: 1.0"));
  EXPECT_TRUE(has("VMG Category: 1fe00"));
  EXPECT_TRUE(has("VMG Provider ID: Quillon test"));
  EXPECT_TRUE(has("Number of audio streams in VMGM_VOBS: 3"));
  auto at = std::find(l.begin(), l.end(), "Number of audio streams in VMGM_VOBS: 3");
  ASSERT_LT(at + 3, l.end());
  EXPECT_EQ(at[1], "  Audio 1 attributes: 1");
  EXPECT_EQ(at[2], "  Audio 2 attributes: 2");
  EXPECT_EQ(at[3], "  Audio 3 attributes: 3");
  EXPECT_EQ(at[4], "VMGM Number of subpicture streams: 0");
  EXPECT_EQ(l.back(), "VMG has no First Play PGC");
}

}  // namespace
}  // namespace quillon::test
