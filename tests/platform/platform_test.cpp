// The platform layer: INI files, bounded byte readers, files, line formatting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/listing.h"
#include "platform/numbers.h"
#include "platform/profile_file.h"
#include "platform/shell.h"
#include "platform/short_text.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

TEST(ProfileFile, KeepsOrderReplacesInPlaceIgnoresCase) {
  ProfileFile f;
  f.set("vmgi_mat", "vmg_id", "DVDVIDEO-VMG");
  f.set("vmgi_mat", "vern", "1.1");
  f.set("fp_pgci", "pgc_nb_prg", "0");
  f.set("VMGI_MAT", "VERN", "1.0");
  f.set("vmgi_mat", "last", "x");
  EXPECT_EQ(f.serialize(),
            "[vmgi_mat]\nvmg_id=DVDVIDEO-VMG\nvern=1.0\nlast=x\n[fp_pgci]\npgc_nb_prg=0\n");
  EXPECT_EQ(f.get("Vmgi_Mat", "Vmg_Id", "$"), "DVDVIDEO-VMG");
  EXPECT_EQ(f.get("vmgi_mat", "absent", "$"), "$");
  EXPECT_EQ(f.get("absent", "vern", "$"), "$");
}

TEST(ProfileFile, RepeatedKeysStayInTheirPlaceAndLookupsFindTheFirst) {
  ProfileFile f;
  f.set("s", "a", "1");
  f.add("s", "b", "2");
  f.add("s", "A", "3");
  f.set("s", "a", "4");  // replaces the first only
  EXPECT_EQ(f.serialize(), "[s]\na=4\nb=2\nA=3\n");
  EXPECT_EQ(f.get("s", "a", "$"), "4");
  EXPECT_EQ(f.keys("s"), (std::vector<std::string>{"a", "b", "A"}));
  // Read back, the repeated key is kept where it stood.
  ProfileFile g;
  g.parse(f.serialize());
  EXPECT_EQ(g.serialize(), f.serialize());
  EXPECT_EQ(g.get("s", "A", "$"), "4");
}

TEST(ProfileFile, RepeatsAndLookupsHoldWhileASectionGrowsPastItsFirstKeys) {
  // A section's first keys are searched in order and later ones through an
  // index: a repeat written before or after that change is never the one found.
  for (int count : {3, 8, 9, 40}) {
    SCOPED_TRACE(count);
    ProfileFile f;
    for (int i = 0; i < count; ++i) {
      f.set("s", "key" + std::to_string(i), std::to_string(i));
      if (i == 1) f.add("s", "KEY0", "early repeat");
    }
    f.add("s", "Key0", "late repeat");
    f.set("s", "key1", "one");  // replaces the first only
    EXPECT_EQ(f.key_count("s"), static_cast<std::size_t>(count) + 2);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(f.get("s", "KEY" + std::to_string(i), "$"), i == 1 ? "one" : std::to_string(i));
    const std::size_t n = f.section_number("s");
    std::vector<std::string> repeats;
    for (std::size_t i = 0; i < f.entry_count(n); ++i)
      if (!f.found_at(n, i)) repeats.emplace_back(f.value_at(n, i));
    EXPECT_EQ(repeats, (std::vector<std::string>{"early repeat", "late repeat"}));
    EXPECT_FALSE(f.has("s", "key" + std::to_string(count)));
  }
}

TEST(ProfileFile, ValuesAreCutTo255Characters) {
  ProfileFile f;
  f.set("s", "k", std::string(300, 'a'));
  EXPECT_EQ(f.get("s", "k", "").size(), 255u);
  // A value with a line break cannot split the file into two keys.
  f.set("s", "n", "a\nb=c");
  ProfileFile g;
  g.parse(f.serialize());
  EXPECT_FALSE(g.has("s", "b"));
}

TEST(ProfileFile, LoadsWhatItSavesAndToleratesOddText) {
  test::TempDir dir;
  std::string path = dir.file("list.ini");
  ProfileFile missing;
  EXPECT_TRUE(missing.load(path));
  EXPECT_TRUE(missing.empty());
  ProfileFile f;
  for (int i = 0; i < 50; ++i)
    f.set("sec" + std::to_string(i % 3), "key" + std::to_string(i), std::to_string(i));
  ASSERT_TRUE(f.save(path));
  ProfileFile g;
  ASSERT_TRUE(g.load(path));
  EXPECT_EQ(g.serialize(), f.serialize());

  ProfileFile odd;
  odd.parse(
      "stray=before any section\r\n; comment\n[ a ]\r\n  k1 = v1  \r\nno equals "
      "sign\n=novalue\nk1=second\n[b\nk=v\n");
  EXPECT_EQ(odd.get("a", "k1", "$"), "v1");
  EXPECT_EQ(odd.get("b", "k", "$"), "v");
  // The repeated k1 stays in its place (the lookup above finds the first).
  EXPECT_EQ(odd.keys("a"), (std::vector<std::string>{"k1", "k1"}));
  EXPECT_EQ(odd.section_count(), 2u);

  // A list file saved by an editor that marks UTF-8 keeps its first section.
  ProfileFile marked;
  marked.parse("\xEF\xBB\xBF[vtsi_mat]\r\nvts_id=DVDVIDEO-VTS\r\n");
  EXPECT_EQ(marked.get("vtsi_mat", "vts_id", "$"), "DVDVIDEO-VTS");
}

TEST(ByteReader, ReadsBigEndianAndZeroPastTheEnd) {
  const std::uint8_t data[] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x12};
  ByteReader r(data);
  EXPECT_EQ(r.u32_at(0), 0x000001BAu);
  EXPECT_EQ(r.u16_at(4), 0x4412);
  EXPECT_EQ(r.u8_at(6), 0);
  EXPECT_EQ(r.u16_at(5), 0);
  EXPECT_EQ(ByteReader(data).u24_at(1), 0x0001BAu);
  EXPECT_TRUE(ByteReader(data).bytes_at(2, 5).empty());
  EXPECT_EQ(ByteReader(data).bytes_at(2, 4).size(), 4u);
  EXPECT_EQ(ByteReader(data).u32_at(SIZE_MAX - 1), 0u);
  // A field of any width up to 4 bytes; one that runs past the end reads 0.
  EXPECT_EQ(ByteReader(data).number_at(3, 1), 0xBAu);
  EXPECT_EQ(ByteReader(data).number_at(2, 3), 0x01BA44u);
  EXPECT_EQ(ByteReader(data).number_at(2, 4), 0x01BA4412u);
  EXPECT_EQ(ByteReader(data).number_at(4, 3), 0u);
}

TEST(ByteWriter, MirrorsTheReader) {
  ByteWriter w;
  w.u32(0x44564456);
  w.u16(0x1234);
  w.u8(7);
  w.put_u16(10, 0xBEEF);
  EXPECT_EQ(w.size(), 12u);
  ByteReader r(w.data());
  EXPECT_EQ(r.u32_at(0), 0x44564456u);
  EXPECT_EQ(r.u16_at(4), 0x1234);
  EXPECT_EQ(r.u8_at(6), 7);
  EXPECT_EQ(r.u16_at(10), 0xBEEF);
  w.pad_to(2048);
  EXPECT_EQ(w.size(), 2048u);
  w.pad_to(2048);
  EXPECT_EQ(w.size(), 2048u);
}

TEST(SpanWriter, FillsFieldsOfAFixedBufferAndDropsWhatDoesNotFit) {
  std::uint8_t buf[8] = {};
  SpanWriter w(buf);
  w.put_u32(0, 0x01BA4412);
  w.put_u16(4, 0xBEEF);
  w.put_number(6, 2, 0x12345678);  // the low bits
  w.put_u32(6, 0xFFFFFFFF);        // runs past the end: dropped whole
  w.put_u8(SIZE_MAX, 1);
  EXPECT_EQ(ByteReader(buf).u32_at(0), 0x01BA4412u);
  EXPECT_EQ(ByteReader(buf).u16_at(4), 0xBEEF);
  EXPECT_EQ(ByteReader(buf).u16_at(6), 0x5678);
  std::uint8_t wide[6] = {9, 9, 9, 9, 9, 9};
  SpanWriter(wide).put_number(0, 6, 0xAABBCCDD);
  EXPECT_EQ((std::vector<std::uint8_t>(wide, wide + 6)),
            (std::vector<std::uint8_t>{0, 0, 0xAA, 0xBB, 0xCC, 0xDD}));
}

TEST(File, PositionedReadsAndPaths) {
  test::TempDir dir;
  std::string p = dir.file("f");
  test::write_text(p, "0123456789");
  File f = File::open_read(p);
  ASSERT_TRUE(f.is_open());
  EXPECT_EQ(f.length(), 10u);
  std::uint8_t buf[4];
  EXPECT_EQ(f.read_at(8, buf), 2);
  EXPECT_EQ(buf[0], '8');
  EXPECT_EQ(f.read_at(20, buf), 0);
  EXPECT_FALSE(File::open_read(dir.path()).is_open()) << "a directory is no file to read";
  EXPECT_EQ(path_directory("/a/b/c.vob"), "/a/b");
  EXPECT_EQ(path_file_name("/a/b/c.vob"), "c.vob");
  EXPECT_EQ(path_directory("c.vob"), "");
  EXPECT_EQ(path_file_name("c.vob"), "c.vob");
  EXPECT_EQ(path_directory("/c.vob"), "/");
}

TEST(Format, PrintsAndAppends) {
  EXPECT_EQ(format("%06d", 37), "000037");
  std::string long_line = format("%s", std::string(1000, 'x').c_str());
  EXPECT_EQ(long_line.size(), 1000u);
  std::string line = "a";
  append_format(line, " %ld.%03ld", 5L, 7L);
  EXPECT_EQ(line, "a 5.007");
}

TEST(ShortText, WritesWhatPrintfWrites) {
  // Each number at widths below, at and above its length, against snprintf.
  const std::int64_t numbers[] = {
      0, 7, -7, 42, -42, 65535, 2147483647, -2147483648LL, 4294967295LL, INT64_MIN, INT64_MAX};
  for (std::int64_t v : numbers)
    for (int digits : {0, 1, 2, 3, 4, 11, 25}) {
      char want[64];
      std::snprintf(want, sizeof want, "%0*lld", digits, static_cast<long long>(v));
      ShortText t;
      EXPECT_EQ(t.decimal(v, digits).view(), want) << v << " " << digits;
      std::snprintf(want, sizeof want, "%0*llx", digits, static_cast<unsigned long long>(v));
      ShortText h;
      EXPECT_EQ(h.hex(static_cast<std::uint64_t>(v), digits).view(), want) << v << " " << digits;
    }
  // Pieces in order, a prefix kept to build the next text on, and a text longer
  // than the room in place.
  ShortText key("vts_tmap");
  key.decimal(3, 2).add("_entry").decimal(120, 2).add('_');
  const std::size_t prefix = key.size();
  key.add("discon");
  EXPECT_EQ(key.view(), "vts_tmap03_entry120_discon");
  key.cut(prefix);
  EXPECT_EQ(key.add("address").str(), "vts_tmap03_entry120_address");
  ShortText longer;
  std::string want;
  for (int i = 0; i < 100; ++i) {
    longer.add("ab").decimal(i);
    want += "ab" + std::to_string(i);
  }
  EXPECT_EQ(longer.view(), want);
  longer.cut(3);
  EXPECT_EQ(longer.add("z").view(), "ab0z");
}

TEST(ParseDecimal, ReadsAsAtolDoes) {
  struct Case {
    const char* text;
    std::int64_t value;
  } cases[] = {{"000037", 37}, {"  -12x", -12}, {"+5", 5}, {"VTSI_M", 0},
               {"", 0},        {" -> V", 0},    {"\t9", 9}};
  for (const Case& c : cases) EXPECT_EQ(parse_decimal(c.text), c.value) << c.text;
  // Far too many digits wraps instead of being undefined.
  EXPECT_NO_FATAL_FAILURE(parse_decimal("99999999999999999999999999"));
}

TEST(Listing, SelectionAndSink) {
  Listing l;
  EXPECT_EQ(l.selected(), -1);
  EXPECT_FALSE(l.select(0));
  l.add_line("one");
  l.add_linef("%s", "two");
  EXPECT_TRUE(l.select(1));
  EXPECT_EQ(l.selected(), 1);
  EXPECT_EQ(l.text(1), "two");
  EXPECT_FALSE(l.text(2));
  l.clear();
  EXPECT_EQ(l.selected(), -1);
  struct Collect : LineSink {
    std::vector<std::string> got;
    void line(std::string_view t) override { got.emplace_back(t); }
  } sink;
  l.set_sink(&sink);
  l.add_line("streamed");
  EXPECT_TRUE(l.empty());
  EXPECT_EQ(sink.got, std::vector<std::string>{"streamed"});
}

TEST(Shell, FilterTextsSplitIntoEntries) {
  auto f = parse_filter("MPEG Files(*.VOB;*.M2P)|*.VOB;*.M2P|Text File(*.TXT)|*.TXT|");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].description, "MPEG Files(*.VOB;*.M2P)");
  EXPECT_EQ(f[0].patterns, (std::vector<std::string>{"*.VOB", "*.M2P"}));
  EXPECT_EQ(f[1].patterns, std::vector<std::string>{"*.TXT"});
}

}  // namespace
}  // namespace quillon
