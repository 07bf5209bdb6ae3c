// The management tables' disassembly reads their structs, not their bytes:
// over the sample's tables, tables of random bytes with every count there is,
// and all of them cut by the file anywhere, it writes what the field rows
// walked over the bytes write, reserved bytes included, and stops where they
// stop.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ifo/list_file.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "ifo_fixture.h"
#include "platform/format.h"

namespace quillon::test {
namespace {

using Section = std::vector<std::pair<std::string, std::string>>;

Section section_of(IfoContext& c, std::string_view name) {
  Section s;
  for (const std::string& key : c.ifo.list_file.keys(name))
    s.emplace_back(key, lookup_value(c, name, key).value_or("(missing)"));
  return s;
}

// The section as the rows walked over the bytes write it, and the field they stop at.
std::pair<Section, std::string> rows_over_bytes(std::string_view name,
                                                std::span<const FieldRow> rows, Bytes bytes,
                                                Bytes reserved_part) {
  TestSession t;
  IfoContext& c = t.ifo();
  start_list_file(c, "");
  const FieldSection sec{.name = name, .missing_caption = "m"};
  auto cut = disassemble_fields(c, sec, rows, bytes);
  disassemble_reserved_bytes(c, sec, reserved_bytes(rows, reserved_part));
  return {section_of(c, name), cut ? field_key(sec, *cut->row, cut->entry) : ""};
}

// Random bytes with the table's identifier; every 7th table gets small counts,
// so that the stream lists are short rather than at their rooms.
std::vector<std::vector<std::uint8_t>> tables(const std::string& sample, std::size_t size,
                                              const char* id,
                                              std::initializer_list<std::size_t> counts) {
  std::vector<std::vector<std::uint8_t>> out;
  auto s = read_file_bytes(sample_path(sample));
  s.resize(size);
  out.push_back(s);
  std::mt19937 rng(19);
  for (int n = 0; n < 40; ++n) {
    std::vector<std::uint8_t> b(size);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    // Half of them sparse, as real tables are: few reserved bytes set.
    if (n % 2)
      for (auto& x : b)
        if (rng() % 8) x = 0;
    std::copy_n(id, 12, b.begin());
    if (n % 7 == 0)
      for (std::size_t at : counts) b[at] = static_cast<std::uint8_t>(n % 4);
    out.push_back(std::move(b));
  }
  return out;
}

// The lengths the file may end at: whole, and inside or between fields.
std::vector<std::size_t> cuts(std::size_t size, unsigned seed) {
  std::vector<std::size_t> c = {size, 0, 11, 12, 13, 130, 259, 260, 263, 341, 345, 1023, 1024};
  std::mt19937 rng(seed);
  for (int i = 0; i < 6; ++i) c.push_back(rng() % size);
  return c;
}

template <std::size_t N>
void expect_same(TestSession& t, std::array<std::uint8_t, N>& buffer, const char* name,
                 std::span<const FieldRow> rows, void (*disassemble)(IfoContext&, const IfoTable&),
                 const std::vector<std::uint8_t>& bytes, std::size_t held,
                 std::size_t reserved_end) {
  IfoContext& c = t.ifo();
  std::copy(bytes.begin(), bytes.end(), buffer.begin());
  c.ifo.mat_read = held;
  t.shell.messages.clear();
  const IfoTable table{};
  disassemble(c, table);
  const Bytes read = Bytes(bytes).first(held);
  auto [expected, cut_key] =
      rows_over_bytes(name, rows, read, read.first(std::min(held, reserved_end)));
  EXPECT_EQ(section_of(c, name), expected) << name << " held " << held;
  ASSERT_EQ(t.shell.messages.size(), cut_key.empty() ? 0u : 1u) << name << " held " << held;
  if (!cut_key.empty()) {
    EXPECT_NE(t.shell.messages[0].text.find(" " + cut_key + " at byte"), std::string::npos)
        << t.shell.messages[0].text;
  }
}

TEST(MatFields, TheVideoManagersStructWritesWhatItsBytesHold) {
  TestSession t;
  for (const auto& b : tables("VIDEO_TS.IFO", vmgi::kBufferSize, vmgi::kIdText,
                              {vmgi::kMenuAudioCount, vmgi::kMenuSubpCount}))
    for (std::size_t held : cuts(b.size(), 1)) {
      // A first-play chain of random bytes is the chain disassembler's matter.
      auto mat = b;
      std::fill(mat.begin() + vmgi::kFirstPlaySa, mat.begin() + vmgi::kFirstPlaySa + 4, 0);
      expect_same(t, t.ifo().ifo.vmgi_mat, vmgi::kSection, vmgi_mat_fields(), disassemble_vmgi_mat,
                  mat, held, vmgi::kFirstPlay);
    }
}

// The menus' stream lines show one byte per stream counted, walking on from
// the one entry into the bytes behind it, as the view always has.
TEST(MatFields, TheVideoManagersMenuStreamLinesShowTheBytesAfterTheEntry) {
  TestSession t;
  IfoContext& c = t.ifo();
  auto b = tables("VIDEO_TS.IFO", vmgi::kBufferSize, vmgi::kIdText, {})[3];
  b[vmgi::kMenuAudioCount] = 255;
  b[vmgi::kMenuSubpCount] = 200;
  b[vmgi::kFirstPlaySa] = b[vmgi::kFirstPlaySa + 1] = b[vmgi::kFirstPlaySa + 2] =
      b[vmgi::kFirstPlaySa + 3] = 0;
  std::copy(b.begin(), b.end(), c.ifo.vmgi_mat.begin());
  c.ifo.mat_read = b.size();
  view_vmgi_mat(c, IfoTable{});
  std::vector<std::string> audio, subpictures;
  for (const std::string& l : t.lines()) {
    if (l.rfind("  Audio ", 0) == 0) audio.push_back(l);
    if (l.rfind("  Subpicture stream ", 0) == 0) subpictures.push_back(l);
  }
  ASSERT_EQ(audio.size(), 255u);
  ASSERT_EQ(subpictures.size(), 200u);
  for (std::size_t n = 1; n <= 255; ++n)
    EXPECT_EQ(audio[n - 1], format("  Audio %zu attributes: %x", n, b[vmgi::kMenuAudio + n - 1]));
  for (std::size_t n = 1; n <= 200; ++n)
    EXPECT_EQ(subpictures[n - 1],
              format("  Subpicture stream %zu attributes: %x", n, b[vmgi::kMenuSubp + n - 1]));
}

TEST(MatFields, TheTitleSetsStructWritesWhatItsBytesHold) {
  TestSession t;
  for (const auto& b :
       tables("VTS_01_0.IFO", vtsi::kSectorBytes, vtsi::kIdText,
              {vtsi::kMenuAudioCount, vtsi::kMenuSubpCount, vtsi::kAudioCount, vtsi::kSubpCount}))
    for (std::size_t held : cuts(b.size(), 2))
      expect_same(t, t.ifo().ifo.vtsi_mat, vtsi::kSection, vtsi_mat_fields(), disassemble_vtsi_mat,
                  b, held, b.size());
}

// A file that ends inside a menu entry ends the view at that entry, as inside
// any other field: it once showed the entry's line empty and went on.
TEST(MatFields, TheTitleSetViewEndsAtAMenuEntryTheFileCuts) {
  TestSession t;
  IfoContext& c = t.ifo();
  auto b = read_file_bytes(sample_path("VTS_01_0.IFO"));
  b.resize(vtsi::kSectorBytes);
  for (std::size_t held : {263u, 345u}) {
    SCOPED_TRACE(held);
    std::copy(b.begin(), b.end(), c.ifo.vtsi_mat.begin());
    c.ifo.mat_read = held;
    c.ifo.table_cut = false;
    view_vtsi_mat(c, IfoTable{});
    ASSERT_FALSE(t.lines().empty());
    EXPECT_EQ(t.lines().back(),
              format("VTSI_MAT: The file ends after %zu bytes; the field at byte %u lies beyond it",
                     held, held < vtsi::kMenuSubpCount ? vtsi::kMenuAudio : vtsi::kMenuSubp));
    EXPECT_TRUE(c.ifo.table_cut);
    for (const std::string& l : t.lines()) EXPECT_TRUE(l.empty() || l.back() != ' ') << l;
  }
}

}  // namespace
}  // namespace quillon::test
