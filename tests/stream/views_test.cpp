// The record listing, the hex dump and the header blocks, line by line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "app/file_commands.h"
#include "stream/decoder_fixtures.h"
#include "stream/details.h"
#include "stream/hex_display.h"
#include "stream/record_listing.h"
#include "support/pack_builder.h"
#include "support/session_fixture.h"

namespace quillon {
namespace {

using test::PackBuilder;
using test::Record;
using test::TestSession;

std::vector<std::string> lines_of(const Record& r, std::uint32_t n = 0) {
  Listing out;
  StreamState state;
  std::vector<std::uint8_t> two(r.begin(), r.end());
  two.resize(4096, 0);
  list_one_record(out, state, n, two);
  return out.lines();
}

TEST(RecordListing, LineFormsByKind) {
  using V = std::vector<std::string>;
  EXPECT_EQ(lines_of(PackBuilder().scr(26180, 0).pes(0xE0).pts(29183).dts(26180).build(), 123),
            V{"000123 Video  SCR 26180.000 PTS 29183 DTS 26180"});
  EXPECT_EQ(lines_of(PackBuilder().scr(5, 7).pes(0xBD).pts(90).substream(0x80).build(), 1),
            V{"000001 AC-3 Audio  SCR 5.007 PTS 90"});
  EXPECT_EQ(lines_of(PackBuilder().scr(5, 7).pes(0xC2).pts(90).build(), 2),
            V{"000002 MPEG Audio channel 2 Pack SCR 5.007 PTS 90"});
  EXPECT_EQ(lines_of(PackBuilder().system_header().pes(0xBF).payload({0}).build(), 3),
            V{"000003 Navigations  SCR 0.000"});
  EXPECT_EQ(lines_of(PackBuilder().scr(44, 0).pes(0xBE).build(), 4), V{"000004 SCR 44.000"});
  EXPECT_EQ(lines_of(PackBuilder().pes(0xB9).build(), 5), V{"000005 Illegal  SCR 0.000"});
  EXPECT_EQ(lines_of(PackBuilder().start_code(0x000001BB).build(), 6),
            V{"000006Illegal pack_start_code 1bb"});
  // Navigation packs show no PTS even when their header bytes look like one.
  Record nav = PackBuilder().system_header().pes(0xBF).payload({0}).build();
  nav[21] = 0xC0;
  EXPECT_EQ(lines_of(nav, 7), V{"000007 Navigations  SCR 0.000"});
}

TEST(RecordListing, ClockErrorLineComesFirst) {
  auto at300 = lines_of(PackBuilder().scr(1, 300).pes(0xBE).build());
  EXPECT_EQ(at300, std::vector<std::string>{"000000 SCR 1.300"});
  auto at301 = lines_of(PackBuilder().scr(1, 301).pes(0xBE).build());
  ASSERT_EQ(at301.size(), 2u);
  EXPECT_EQ(at301[0], "****** SCR Clock Error on next, SCR remainder error!");
  EXPECT_EQ(at301[1], "000000 SCR 1.301");
}

TEST(RecordListing, ClocksPrintWholeAndUnsigned) {
  auto l = lines_of(PackBuilder().scr((1ull << 32) - 2, 0).pes(0xE0).pts((1ull << 31) + 1).build());
  EXPECT_EQ(l[0], "000000 Video  SCR 4294967294.000 PTS 2147483649");
  l = lines_of(PackBuilder()
                   .scr((1ull << 33) - 1, 7)
                   .pes(0xE0)
                   .pts((1ull << 32) + 5)
                   .dts(4252112010)
                   .build());
  EXPECT_EQ(l[0], "000000 Video  SCR 8589934591.007 PTS 4294967301 DTS 4252112010");
}

TEST(RecordListing, VideoLineLooksIntoTheNextRecord) {
  Record video = PackBuilder().pes(0xE0).pts(10).payload({0, 0, 1, 0xB8, 0, 0, 0, 0}).build();
  Record next = PackBuilder().pes(0xE0).build();
  next[40] = 0;
  next[41] = 0;
  next[42] = 1;
  next[43] = 0;
  next[44] = 0;
  next[45] = 0x88;
  std::vector<std::uint8_t> two(video.begin(), video.end());
  two.insert(two.end(), next.begin(), next.end());
  // The picture header is in the next record but within reach of a start position up to 2044.
  Listing out;
  StreamState state;
  list_one_record(out, state, 9, two);
  // Only a start code that begins at or before byte 2044 counts, so this one (at 2048+40) is not
  // seen.
  EXPECT_EQ(out.lines(), (std::vector<std::string>{"000009 Video  SCR 0.000 PTS 10", " GOP"}));
  // A picture start code at 2044 whose fields lie in the next record.
  video[2044] = 0;
  video[2045] = 0;
  video[2046] = 1;
  video[2047] = 0;
  std::copy(video.begin(), video.end(), two.begin());
  two[2048] = 0x00;  // temporal_reference 0 ...
  two[2049] = 0x50;  // ... type 2
  Listing out2;
  list_one_record(out2, state, 9, two);
  EXPECT_EQ(out2.lines(), (std::vector<std::string>{"000009 Video  SCR 0.000 PTS 10",
                                                    " -> Video: Frame number 1 Frame type 2 GOP"}));
}

class FileViews : public ::testing::Test {
 protected:
  void open(const std::vector<Record>& records, std::size_t extra_bytes = 0) {
    std::string path = t.dir.file("t.vob");
    test::write_records(path, records);
    if (extra_bytes) {
      std::string bytes = test::read_text(path);
      bytes.append(extra_bytes, '\x42');
      test::write_text(path, bytes);
    }
    open_path(t.session(), path, false);
  }
  TestSession t;
};

TEST_F(FileViews, HexDumpLines) {
  Record r{};
  r[0] = 0x00;
  r[1] = 0x00;
  r[2] = 0x01;
  r[3] = 0xBA;
  r[4] = 0x44;
  r[2047] = 0xAB;
  open({Record{}, r});
  t.file().current_record = 1;
  hex_display(t.session(), false);
  const auto& l = t.lines();
  ASSERT_EQ(l.size(), 130u);
  EXPECT_EQ(l[0], "Hex display of record 1 at file address 2048");
  EXPECT_EQ(l[1], " ");
  EXPECT_EQ(l[2], "0000 -> 00 00 01 BA 44 00 00 00 00 00 00 00 00 00 00 00 ");
  EXPECT_EQ(l[3].substr(0, 8), "0016 -> ");
  EXPECT_EQ(l[129], "2032 -> 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 AB ");
  for (std::size_t i = 2; i < l.size(); ++i)
    EXPECT_EQ(l[i].find_first_of("abcdef"), std::string::npos) << l[i];
  // Appending keeps what is there.
  t.listing().clear();
  t.listing().add_line("above");
  hex_display(t.session(), true);
  EXPECT_EQ(t.lines()[0], "above");
  EXPECT_EQ(t.lines()[1], "Hex display of record 1 at file address 2048");
}

// A short record's dump stops at its last byte, wherever that falls in a line.
TEST(HexDump, AShortRecordEndsAtItsLastByte) {
  struct Case {
    std::size_t size;
    std::size_t byte_lines;
    const char* last;  // the last dump line, or nullptr when there is none
  };
  const Case cases[] = {
      {0, 0, nullptr},
      {1, 1, "0000 -> 00 "},
      {16, 1, "0000 -> 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F "},
      {17, 2, "0016 -> 10 "},
      {274, 18, "0272 -> 10 11 "},
      {2047, 128, "2032 -> F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE "},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data(c.size);
    for (std::size_t i = 0; i < c.size; ++i) data[i] = static_cast<std::uint8_t>(i);
    Listing out;
    hex_dump_lines(out, 0, 0, Bytes(data.data(), data.size()));
    const auto& l = out.lines();
    ASSERT_EQ(l.size(), 2 + c.byte_lines + 1) << c.size;
    if (c.last) {
      EXPECT_EQ(l[l.size() - 2], c.last) << c.size;
    }
    EXPECT_EQ(l.back(), "**** The file ends at byte " + std::to_string(c.size) + " of this record");
  }
}

TEST_F(FileViews, PartialLastRecordIsDumpedToItsLastByteAndNothingBeyond) {
  Record stale = PackBuilder().scr(999, 0).pes(0xE0).pts(5).build();
  open({stale}, 10);  // 2058 bytes: one whole record and 10 bytes of 0x42
  ASSERT_EQ(t.shell.messages.size(), 1u);
  EXPECT_EQ(t.shell.messages[0].caption, "File format error!");
  EXPECT_EQ(t.file().record_count, 1u);
  ASSERT_EQ(t.lines().size(), 2u);
  EXPECT_EQ(t.lines()[1], "000001Illegal pack_start_code 42424242");
  t.file().current_record = 1;
  hex_display(t.session(), false);
  // The dump ends with the last byte there is, not with zeros that are not in the file.
  ASSERT_EQ(t.lines().size(), 4u);
  EXPECT_EQ(t.lines()[2], "0000 -> 42 42 42 42 42 42 42 42 42 42 ");
  EXPECT_EQ(t.lines()[3], "**** The file ends at byte 10 of this record");
  t.file().current_record = 0;  // a whole record has no such line
  hex_display(t.session(), false);
  EXPECT_EQ(t.lines().size(), 130u);

  // A file of whole records lists no record past its end.
  TestSession other;
  std::string path = other.dir.file("u.vob");
  test::write_records(path, {stale});
  open_path(other.session(), path, false);
  EXPECT_EQ(other.lines().size(), 1u);
}

// Another program cuts the file after it was opened: the listing ends where
// the file now ends and says so, instead of listing records of zeros.
TEST_F(FileViews, AFileCutAfterOpeningIsReportedNotListedAsZeros) {
  Record v = PackBuilder().pes(0xE0).pts(5).build();
  open({v, v, v, v});
  ASSERT_EQ(t.file().record_count, 4u);
  ASSERT_EQ(::truncate(t.file().path.c_str(), 2048 + 100), 0);
  for (RecordForm form : {RecordForm::text, RecordForm::json}) {
    t.shell.messages.clear();
    EXPECT_FALSE(list_stream_records(t.session(), 0, 5, form));
    ASSERT_EQ(t.lines().size(), 1u);
    EXPECT_EQ(t.lines()[0].find("Illegal"), std::string::npos);
    ASSERT_EQ(t.shell.messages.size(), 1u);
    EXPECT_EQ(t.shell.messages[0].caption, "File system error!");
    EXPECT_EQ(t.shell.messages[0].text,
              t.file().path +
                  " became shorter while it was read: it ends in record 1, at offset 2148; the "
                  "listing stops there");
  }
  // Records the file still has list as ever.
  t.shell.messages.clear();
  EXPECT_TRUE(list_stream_records(t.session(), 0, 1));
  EXPECT_TRUE(t.shell.messages.empty());
}

// Where a record of a file is cut, at the end of its first bytes.
std::size_t find_bytes(const Record& r, std::vector<std::uint8_t> what) {
  return static_cast<std::size_t>(std::search(r.begin(), r.end(), what.begin(), what.end()) -
                                  r.begin());
}

TEST(CutRecord, BytesPastTheEndOfTheFileAreNotReadAsData) {
  // A video packet cut right after a start code prefix: the zeros the view
  // fills in beyond the end of the file are no picture start code.
  Record video = PackBuilder().pes(0xE0).pts(10).payload({0x00, 0x00, 0x01, 0xB3}).build();
  Record ac3 = PackBuilder().pes(0xBD).pts(10).substream(0x80).payload({0x01, 0x00, 0x04}).build();
  std::size_t video_cut = find_bytes(video, {0x00, 0x00, 0x01, 0xB3}) + 3;
  std::size_t ac3_cut = find_bytes(ac3, {0x80, 0x01, 0x00, 0x04}) + 1;
  struct Case {
    const Record& record;
    std::size_t cut;
  } cases[] = {{video, video_cut}, {ac3, ac3_cut}};
  for (const Case& c : cases) {
    TestSession s;
    std::string path = s.dir.file("cut.vob");
    test::write_records(path, {Record{}});
    test::write_text(path, test::read_text(path) +
                               std::string(c.record.begin(),
                                           c.record.begin() + static_cast<std::ptrdiff_t>(c.cut)));
    open_path(s.session(), path, false);
    for (const std::string& line : s.lines())
      EXPECT_EQ(line.find("Frame number"), std::string::npos) << line;
    s.file().current_record = 1;
    show_details(s.session());
    bool says_cut = false;
    for (const std::string& line : s.lines()) {
      says_cut = says_cut || line.rfind("**** AC-3 private stream header runs out", 0) == 0;
      EXPECT_EQ(line.find("number_of_frame_headers"), std::string::npos) << line;
    }
    if (&c.record == &ac3) {
      EXPECT_TRUE(says_cut);
    }
  }
}

TEST_F(FileViews, PackSystemAndPesHeaderBlocks) {
  Record nav =
      PackBuilder().scr(12345, 17).mux_rate(25200).system_header().pes(0xBF).payload({0}).build();
  Listing out;
  show_pack_header(out, nav);
  show_system_header(out, nav);
  std::vector<std::string> expected = {
      "pack_start_code 1ba",
      "   SCR = 00012345.017",
      "    program_mux_rate = 25200, 1260000 BPS 10080000 bps",
      " ",
      "system_header_start_code 1bb",
      "    header_length 18",
      "    rate_bound = 25200, 1260000 BPS 10080000 bps",
      "    audio_bound = 1",
      "    fixed_flag = 0",
      "    CSPS_flag = 0",
      "    system_audio_lock_flag = 1",
      "    system_video_lock_flag = 1",
      "    video_bound = 1",
      "    packet_rate_restriction_flag = 1",
      "    video_stream_id = b9",
      "      PSTD_buf_bound = 232, 237568 bytes",
      "    audio_stream_id = b8",
      "      PSTD_buf_bound = 32, 4096 bytes",
      "    private_stream_1_id = bd",
      "      PSTD_buf_bound = 58, 59392 bytes",
      "    private_stream_2_id = bf",
      "      PSTD_buf_bound = 2, 2048 bytes",
      " ",
  };
  EXPECT_EQ(out.lines(), expected);
}

TEST_F(FileViews, PesHeaderBlockAndPayloadOffset) {
  Record v =
      PackBuilder().pes(0xE0).pts(29183).dts(26180).pes_extension(0x1E, 0x603A).stuffing(2).build();
  Listing out;
  std::size_t o = show_pes_header(out, v);
  EXPECT_EQ(v[33], 0x1E);
  EXPECT_EQ(o, 36u + 2u);
  std::vector<std::string> expected = {
      "packet_start_code 1e0",
      "    packet_length 2028",
      "    scrambling_control 0",
      "    priority 0",
      "    data_alignment_indicator 0",
      "    copyright 0",
      "    original_or_copy 1",
      "    pts_dts_flags 3",
      "    escr_flag 0",
      "    es_rate_flag 0",
      "    dsm_tick_mode_flag 0",
      "    additional_copy_info_flag 0",
      "    pes_crc_flag 0",
      "    pes_extension_flag 1",
      "    header_data_length 15",
      "    PTS 29183",
      "    DTS 26180",
      "    private_data_flag 0",
      "    pack_header_field_flag 0",
      "    program_packet_sequuence_counter_flag 0",
      "    p-std_buffer_flag 1",
      "    extension_flag_2 0",
      "    p-std_buffer_scale 1",
      "    p-std_buffer_size 58, 59392 bytes",
      " ",
  };
  EXPECT_EQ(out.lines(), expected);

  // Forbidden flags 01: neither PTS nor DTS, payload at 23.
  Record forbidden = PackBuilder().pes(0xE0).build();
  forbidden[21] = 0x40;
  Listing out2;
  EXPECT_EQ(show_pes_header(out2, forbidden), 23u);
  for (const auto& line : out2.lines()) EXPECT_EQ(line.find("PTS"), std::string::npos);

  // The payload starts where header_data_length says, stuffing and all; a
  // length that reaches past the record stops at its end.
  Record stuffed = PackBuilder().pes(0xE0).pts(1).stuffing(9).build();
  Listing out3;
  EXPECT_EQ(show_pes_header(out3, stuffed), 37u);
  Record past = test::move_packet(PackBuilder().pes(0xE0).build(), 2000);
  past[2008] = 0xFF;
  EXPECT_EQ(show_pes_header(out3, past), 2048u);
}

TEST(HeaderBlocks, ClocksPrintWholeAndUnsigned) {
  Record v = PackBuilder()
                 .scr((1ull << 33) - 1, 7)
                 .pes(0xE0)
                 .pts((1ull << 32) + 5)
                 .dts(4252112010)
                 .build();
  Listing out;
  show_pack_header(out, v);
  show_pes_header(out, v);
  const auto& l = out.lines();
  EXPECT_EQ(l[1], "   SCR = 8589934591.007");
  EXPECT_GE(test::index_of(l, "    PTS 4294967301"), 0);
  EXPECT_GE(test::index_of(l, "    DTS 4252112010"), 0);
}

TEST_F(FileViews, DetailsTitlesByKind) {
  open({PackBuilder().pes(0xBE).build(), PackBuilder().pes(0xBD).substream(0x88).build(), Record{},
        PackBuilder().pes(0xBD).substream(0x90).build(), Record{},
        PackBuilder().pes(0xB9).build()});
  t.file().current_record = 0;
  show_details(t.session());
  EXPECT_EQ(t.lines(), std::vector<std::string>{"Details display of record 0 at file address 0"});

  t.file().current_record = 1;
  show_details(t.session());
  EXPECT_EQ(t.lines(),
            (std::vector<std::string>{"Details display of record 1 at file address 2048",
                                      "  VOB DTS Audio Pack Details ** NOT SUPPORTED", " "}));
  t.file().current_record = 3;
  show_details(t.session());
  EXPECT_EQ(t.lines()[1], "  VOB SDDS Audio Pack Details ** NOT SUPPORTED");

  t.file().current_record = 5;
  show_details(t.session());
  const auto& l = t.lines();
  ASSERT_EQ(l.size(), 5u + 130u);
  EXPECT_EQ(l[0], "Details display of record 5 at file address 10240");
  EXPECT_EQ(l[1], "Illegal sector type, no details available!");
  EXPECT_EQ(l[2], "Error at: offset 10240 sector number 5");
  EXPECT_EQ(l[3], "Sector type found by get_sector_type: 00 0");
  EXPECT_EQ(l[4], "Sector data:");
  EXPECT_EQ(l[5], "Hex display of record 5 at file address 10240");
  EXPECT_EQ(t.file().current_record, 5u);
}

}  // namespace
}  // namespace quillon
