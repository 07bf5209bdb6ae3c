// Sub-picture pack details and the listing of a .SUP file.
#include <gtest/gtest.h>

#include <set>

#include "app/file_commands.h"
#include "session/file_context.h"
#include "stream/decoder_fixtures.h"
#include "stream/sup_listing.h"
#include "support/session_fixture.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::Lines;
using test::PackBuilder;
using test::Record;
using Bytes8 = std::vector<std::uint8_t>;

Lines subpicture_lines(const Record& rec) {
  return test::decode(rec, sector_subpicture, 0x20);
}

TEST(SubpictureDetails, UnitHeaderAfterThePesHeader) {
  Record rec =
      PackBuilder().pes(0xBD).pts(48600).substream(0x21).payload({0x07, 0xD0, 0x07, 0x80}).build();
  Lines l = subpicture_lines(rec);
  int i = test::index_of(l, "    PTS 48600");
  ASSERT_GT(i, 0);
  EXPECT_EQ(l[static_cast<std::size_t>(i) - 1], "    header_data_length 5");
  // No blank line between the header and the unit lines.
  EXPECT_EQ(Lines(l.begin() + i + 1, l.end()),
            (Lines{"    sub_stream_id: x21 33", "    SUP_SZ size of sub-picture unit: 2000",
                   "    SP_DCSQT_SA start address of display control seq table: 1920", " "}));
}

TEST(SubpictureDetails, HeaderEndByFlags) {
  // PTS and DTS, then the extension after them: flags byte at 33, P-STD at 34-35, stuffing.
  Record ext = PackBuilder()
                   .pes(0xBD)
                   .pts(900)
                   .dts(800)
                   .pes_extension(0x1F, 0x2010)
                   .stuffing(3)
                   .substream(0x2F)
                   .payload({0x00, 0x10, 0x00, 0x08})
                   .build();
  Lines l = subpicture_lines(ext);
  int i = test::index_of(l, "    DTS 800");
  ASSERT_GT(i, 0);
  EXPECT_EQ(Lines(l.begin() + i + 1, l.end()),
            (Lines{"    private_data_flag 0", "    pack_header_field_flag 0",
                   "    program_packet_sequuence_counter_flag 0", "    p-std_buffer_flag 1",
                   "    PES_extension_flag_2 1", "    p-std_buffer_scale 1",
                   "    p-std_buffer_size 16, 16384 bytes", "    sub_stream_id: x2f 47",
                   "    SUP_SZ size of sub-picture unit: 16",
                   "    SP_DCSQT_SA start address of display control seq table: 8", " "}));

  // Without a PTS the header ends at 23; a continuation pack shows whatever is there.
  Record cont = PackBuilder().pes(0xBD).substream(0x20).payload({0xAB, 0xCD, 0x12, 0x34}).build();
  l = subpicture_lines(cont);
  EXPECT_EQ(Lines(l.end() - 4, l.end()),
            (Lines{"    sub_stream_id: x20 32", "    SUP_SZ size of sub-picture unit: 43981",
                   "    SP_DCSQT_SA start address of display control seq table: 4660", " "}));
}

TEST(SubpictureDetails, UnitHeaderCutByTheEndOfTheRecord) {
  Record cut =
      test::move_packet(PackBuilder().pes(0xBD).substream(0x20).payload({1, 2}).build(), 2045 - 9);
  Lines l = subpicture_lines(cut);
  EXPECT_EQ(
      Lines(l.end() - 4, l.end()),
      (Lines{"    sub_stream_id: x20 32", "    SUP_SZ size of sub-picture unit: 258",
             "**** Sub-picture unit header runs out at the end of the record (byte 2048)", " "}));
  Record only_stuffing = test::move_packet(PackBuilder().pes(0xBD).stuffing(9).build(), 2030);
  l = subpicture_lines(only_stuffing);
  EXPECT_EQ(l[l.size() - 2],
            "**** No sub-stream id: the packet holds only stuffing up to the end of the record");
  for (const Record& r : {cut, only_stuffing})
    test::expect_reads_only_the_record(r, sector_subpicture, 0x20);
}

// A sub-picture unit: header, pixel bytes, then one display control sequence.
Bytes8 sup_unit(std::size_t pixels, const Bytes8& commands, std::uint16_t time = 0,
                std::uint16_t next = 0) {
  std::size_t table = 4 + pixels;
  std::size_t size = table + 4 + commands.size();
  Bytes8 u = {static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size),
              static_cast<std::uint8_t>(table >> 8), static_cast<std::uint8_t>(table)};
  u.resize(table, 0x5A);
  u.insert(u.end(), {static_cast<std::uint8_t>(time >> 8), static_cast<std::uint8_t>(time),
                     static_cast<std::uint8_t>(next >> 8), static_cast<std::uint8_t>(next)});
  u.insert(u.end(), commands.begin(), commands.end());
  return u;
}

// The command lines, after the two header and two sequence lines.
Lines after_header(const Lines& l) {
  return l.size() < 4 ? Lines{} : Lines(l.begin() + 4, l.end());
}

class SupListing : public ::testing::Test {
 protected:
  Lines list(const Bytes8& bytes, const std::string& name = "unit.SUP") {
    std::string path = t.dir.file(name);
    test::write_bytes(path, bytes);
    open_path(t.session(), path, false);
    EXPECT_TRUE(t.shell.messages.empty());
    return t.lines();
  }
  test::TestSession t;
};

TEST_F(SupListing, EveryCommandInOrder) {
  Bytes8 u = sup_unit(100, {0x00, 0x01, 0x03, 0x32, 0x10, 0x04, 0xFF, 0xF0, 0x05, 0x00, 0x02, 0xCF,
                            0x19, 0x01, 0xCB, 0x06, 0x00, 0x04, 0x00, 0x30, 0x02, 0xFF, 0x01},
                      50, 120);
  EXPECT_EQ(
      list(u),
      (Lines{"Size of sub-picture unit: 131", "Offset to Display Control Sequence Table: 104",
             "Display Control Command Time: 50", "Start address of next command table: 120",
             "Forcedly start display of this sub-picture",
             "Set display start timing of pixel data.", "Set color code of pixel data to: 3210",
             "Set pixel mix ratio to: fff0", "Set display area to: 0002cf1901cb",
             "Set display address to: 00040030", "Set display stop timing of pixel data."}));
}

TEST_F(SupListing, ParametersAreSteppedOverWhateverTheyHold) {
  // A colour parameter of 07 is no command; the command after 06 is five bytes on.
  Bytes8 u = sup_unit(0, {0x03, 0x00, 0x07, 0x06, 0xFF, 0x07, 0x02, 0x00, 0x01, 0xFF});
  EXPECT_EQ(after_header(list(u)),
            (Lines{"Set color code of pixel data to: 0007", "Set display address to: ff070200",
                   "Set display start timing of pixel data."}));
}

TEST_F(SupListing, ChangeColourStopsTheWalkAndUnknownCodesPassSilently) {
  Bytes8 u = sup_unit(8, {0x09, 0x01, 0x07, 0x00, 0x10, 0x01, 0x02, 0xFF});
  EXPECT_EQ(after_header(list(u)), (Lines{"Set display start timing of pixel data.",
                                          "Change color and contrast to: decoding break"}));
}

TEST_F(SupListing, WalkEndsAt2048BytesWithoutAnEndCode) {
  Bytes8 u = sup_unit(10, Bytes8(3000, 0x02));
  Lines l = list(u);
  // 2048 bytes read from the table: 4 for time and next, 2044 one-byte commands.
  EXPECT_EQ(l.size(), 4u + 2044u);
  EXPECT_EQ(l.back(), "Set display stop timing of pixel data.");
  EXPECT_EQ(test::count_containing(l, "****"), 0);
}

TEST_F(SupListing, CommandWhoseParametersLieBeyondTheBytesRead) {
  Bytes8 cmds(2043, 0x01);
  cmds.insert(cmds.end(), {0x05, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66});
  Lines l = list(sup_unit(0, cmds));
  ASSERT_EQ(l.size(), 4u + 2043u + 1u);
  // The 0x05 stands at sequence byte 2047 (file offset 2051): its six bytes were not read.
  EXPECT_EQ(l.back(), "**** Command 05 at offset 2051 runs past the end of the data read");
}

TEST_F(SupListing, ShortAndTruncatedFiles) {
  EXPECT_EQ(list({}), Lines{"**** The file holds 0 bytes, too few for a sub-picture unit header"});
  EXPECT_EQ(list({0x00, 0x10, 0x00}),
            Lines{"**** The file holds 3 bytes, too few for a sub-picture unit header"});
  // The table offset points past the end of the file.
  EXPECT_EQ(
      list({0x00, 0x10, 0x40, 0x00, 0x00, 0x00}),
      (Lines{"Size of sub-picture unit: 16", "Offset to Display Control Sequence Table: 16384",
             "**** The display control sequence at offset 16384 runs past the end of the "
             "file"}));
  // The file ends inside the command list, then inside a command's parameters.
  Bytes8 u = sup_unit(4, {0x01, 0x02});
  EXPECT_EQ(
      after_header(list(u)),
      (Lines{"Set display start timing of pixel data.", "Set display stop timing of pixel data.",
             "**** The file ends at offset 14 before the end of the display control sequence"}));
  u = sup_unit(4, {0x01, 0x05, 0x00, 0x01});
  EXPECT_EQ(after_header(list(u)),
            (Lines{"Set display start timing of pixel data.",
                   "**** Command 05 at offset 13 runs past the end of the data read"}));
}

TEST_F(SupListing, TableOffsetInsideTheHeader) {
  // An offset of 0 reads the unit header as the sequence: time = size, next = offset.
  Lines l = list({0x00, 0x06, 0x00, 0x00, 0x01, 0xFF});
  EXPECT_EQ(l, (Lines{"Size of sub-picture unit: 6", "Offset to Display Control Sequence Table: 0",
                      "Display Control Command Time: 6", "Start address of next command table: 0",
                      "Set display start timing of pixel data."}));
}

TEST(SupCommand, PrintsWhatOpenListsAndRefusesOtherKinds) {
  test::TempDir dir;
  std::string sup = dir.file("title000001.SUP");
  test::write_bytes(sup, sup_unit(2, {0x01, 0x03, 0x12, 0x34, 0xFF}));
  std::string q = std::string("'") + QUILLON_BINARY + "' ";
  auto by_sup = test::run_command(q + "sup '" + sup + "'");
  ASSERT_EQ(by_sup.status, 0) << by_sup.err;
  EXPECT_EQ(by_sup.out,
            "Size of sub-picture unit: 15\nOffset to Display Control Sequence Table: 6\n"
            "Display Control Command Time: 0\nStart address of next command table: 0\n"
            "Set display start timing of pixel data.\nSet color code of pixel data to: 1234\n");
  EXPECT_EQ(by_sup.err, "");
  auto by_list = test::run_command(q + "list '" + sup + "'");
  EXPECT_EQ(by_list.status, 0);
  EXPECT_EQ(by_list.out, by_sup.out);

  std::string vob = dir.file("VTS_01_1.VOB");
  test::write_records(vob, {PackBuilder().pes(0xBE).build()});
  auto wrong = test::run_command(q + "sup '" + vob + "'");
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("must be a .SUP file"), std::string::npos) << wrong.err;
  auto missing = test::run_command(q + "sup '" + dir.file("none.SUP") + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("Can not open"), std::string::npos) << missing.err;
}

TEST(DetailsCommand, PrintsWhatTheDetailsViewShowsForEveryKind) {
  std::string vob = test::sample_path("VTS_01_1.VOB");
  test::TestSession t;
  open_path(t.session(), vob, false);
  std::set<std::uint32_t> kinds;
  StreamState state;
  for (std::uint32_t n = 0; n < t.file().record_count && kinds.size() < 5; ++n) {
    Record rec{};
    read_record(t.file(), n, rec);
    std::uint32_t type = get_sector_type(rec, state);
    if (!kinds.insert(type).second) continue;
    t.file().current_record = n;
    show_details(t.session());
    std::string expected;
    for (const std::string& line : t.lines()) expected += line + "\n";
    auto r = test::run_command(std::string("'") + QUILLON_BINARY + "' details '" + vob + "' " +
                               std::to_string(n));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected) << "record " << n;
    // Each kind reaches its decoder: more than the header blocks are shown.
    EXPECT_GT(t.lines().size(), 30u) << "record " << n;
  }
  EXPECT_EQ(kinds, (std::set<std::uint32_t>{sector_video, sector_navigation, sector_subpicture,
                                            sector_ac3, sector_mpeg_audio}));
}

}  // namespace
}  // namespace quillon
