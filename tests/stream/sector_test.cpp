#include "stream/sector.h"

#include <gtest/gtest.h>

#include "support/pack_builder.h"

namespace quillon {
namespace {

using test::PackBuilder;
using test::Record;

struct Case {
  const char* name;
  Record record;
  std::uint32_t type;
  std::uint32_t last_id;  // last_stream_id afterwards, starting from 0x55
};

Record nav_pack(std::uint8_t first_payload) {
  return PackBuilder().system_header().pes(0xBF).payload({first_payload}).build();
}

Record private1(std::uint8_t sub) {
  return PackBuilder().pes(0xBD).pts(1000).substream(sub).build();
}

TEST(SectorType, ClassifiesEveryKindOfPack) {
  const Case cases[] = {
      {"video", PackBuilder().pes(0xE0).pts(5).dts(3).build(), sector_video, 0xE0},
      {"video with system header", PackBuilder().system_header().pes(0xE2).build(), sector_video,
       0xE2},
      {"navigation PCI", nav_pack(0), sector_navigation, 0},
      {"navigation DSI", nav_pack(1), sector_navigation, 0},
      {"private 2 not PCI or DSI", nav_pack(2), sector_illegal, 0},
      {"private 2 without system header", PackBuilder().pes(0xBF).payload({1}).build(),
       sector_navigation, 0x55},
      {"sub-picture", private1(0x20), sector_subpicture, 0x20},
      {"sub-picture 0x2F", private1(0x2F), sector_subpicture, 0x2F},
      {"AC-3", private1(0x80), sector_ac3, 0x80},
      {"AC-3 0x87", private1(0x87), sector_ac3, 0x87},
      {"DTS", private1(0x88), sector_dts, 0x88},
      {"DTS 0x8F", private1(0x8F), sector_dts, 0x8F},
      {"SDDS", private1(0x90), sector_sdds, 0x90},
      {"SDDS 0x97", private1(0x97), sector_sdds, 0x97},
      {"0x98 is illegal", private1(0x98), sector_illegal, 0},
      {"LPCM", private1(0xA0), sector_pcm, 0xA0},
      {"LPCM 0xA8 is illegal", private1(0xA8), sector_illegal, 0},
      {"sub-picture 0x30", private1(0x30), sector_subpicture, 0x30},
      {"sub-picture 0x3F", private1(0x3F), sector_subpicture, 0x3F},
      {"0x40 is illegal", private1(0x40), sector_illegal, 0},
      // Without a PTS the id follows the header at once (after a PTS, 0x48 reads as P-STD bits).
      {"0x48 leaves the id", PackBuilder().pes(0xBD).substream(0x48).build(), sector_illegal, 0x55},
      {"MPEG audio", PackBuilder().pes(0xC0).pts(9).build(), sector_mpeg_audio, 0xC0},
      {"MPEG audio 0xDF", PackBuilder().pes(0xDF).build(), sector_mpeg_audio, 0xDF},
      {"MPEG audio after system header", PackBuilder().system_header().pes(0xC3).build(),
       sector_mpeg_audio, 0xC3},
      {"padding", PackBuilder().pes(0xBE).build(), sector_padding, 0x55},
      {"padding after system header", PackBuilder().system_header().pes(0xBE).build(),
       sector_padding, 0x55},
      {"private 1 after system header",
       PackBuilder().system_header().pes(0xBD).pts(7).substream(0x81).build(), sector_ac3, 0x81},
      {"unknown stream", PackBuilder().pes(0xB9).build(), sector_illegal, 0x55},
      {"nothing", Record{}, sector_illegal, 0x55},
  };
  for (const Case& c : cases) {
    StreamState state;
    state.last_stream_id = 0x55;
    EXPECT_EQ(get_sector_type(c.record, state), c.type) << c.name;
    EXPECT_EQ(state.last_stream_id, c.last_id) << c.name;
  }
}

TEST(SectorType, SubstreamIdFollowsTheOptionalFields) {
  // A PTS and a PES extension with P-STD bytes: the id stands at byte 31.
  Record r = PackBuilder().pes(0xBD).pts(1000).pes_extension(0x1E, 0x603A).substream(0x80).build();
  ASSERT_EQ(r[21], 0x81);
  ASSERT_EQ(r[28], 0x1E);
  ASSERT_EQ(r[31], 0x80);
  StreamState state;
  EXPECT_EQ(get_sector_type(r, state), sector_ac3);
  EXPECT_EQ(state.last_stream_id, 0x80u);

  // No PTS: the id follows the header directly, after stuffing.
  Record plain = PackBuilder().pes(0xBD).stuffing(3).substream(0x21).build();
  EXPECT_EQ(get_sector_type(plain, state), sector_subpicture);

  // PTS and DTS: the id stands after both.
  Record both = PackBuilder().pes(0xBD).pts(10).dts(5).substream(0x80).build();
  EXPECT_EQ(find_substream_id(Bytes(both).subspan(14)), 0x80);
  EXPECT_EQ(get_sector_type(both, state), sector_ac3);
}

TEST(SectorType, HeaderDataLengthSaysWhereTheIdStands) {
  // ffmpeg writes 9 to 16 stuffing bytes in the headers of 6-channel LPCM; MPEG-2
  // allows 32. All of them lie inside PES_header_data_length.
  for (int n : {0, 7, 8, 9, 16, 32}) {
    Record r = PackBuilder().pes(0xBD).pts(90000).stuffing(n).substream(0xA1).build();
    StreamState state;
    EXPECT_EQ(get_sector_type(r, state), sector_pcm) << n;
    EXPECT_EQ(state.last_stream_id, 0xA1u) << n;
  }
  // A header that claims to run past its packet leaves no id to classify.
  Record past = PackBuilder().pes(0xBD).substream(0x80).build();
  past[18] = 0;
  past[19] = 3;
  past[22] = 0;
  StreamState state;
  EXPECT_EQ(get_sector_type(past, state), sector_illegal);
  Record ff_id = PackBuilder().pes(0xBD).substream(0xFF).build();
  EXPECT_EQ(get_sector_type(ff_id, state), sector_illegal);
}

TEST(SectorType, SystemHeadersOfAnyLengthAndPackStuffing) {
  // ffmpeg -f vob: a 12-byte system header (two stream entries) before a video packet.
  Record r = PackBuilder().pes(0xE0).pts(3600).dts(0).build();
  Record moved = test::move_packet(r, 32);
  ASSERT_EQ(moved[19], 12);
  StreamState state;
  EXPECT_EQ(get_sector_type(moved, state), sector_video);
  EXPECT_EQ(record_pts(moved), 3600u);
  // An AC-3 packet after a long system header, its id where its own header says.
  Record ac3 = test::move_packet(
      PackBuilder().pes(0xBD).pts(7).pes_extension().stuffing(4).substream(0x82).build(), 500);
  EXPECT_EQ(get_sector_type(ac3, state), sector_ac3);
  EXPECT_EQ(state.last_stream_id, 0x82u);
  EXPECT_EQ(record_pts(ac3), 7u);
  // A navigation packet after a longer system header is still one.
  Record nav = test::move_packet(PackBuilder().pes(0xBF).payload({0x01}).build(), 44);
  EXPECT_EQ(get_sector_type(nav, state), sector_navigation);
  // Pack stuffing (the low three bits of byte 13) moves what follows the pack header.
  Record stuffed{};
  Record plain = PackBuilder().pes(0xC1).pts(5).build();
  std::copy(plain.begin(), plain.begin() + 14, stuffed.begin());
  stuffed[13] = 0xF8 | 3;
  stuffed[14] = stuffed[15] = stuffed[16] = 0xFF;
  std::copy(plain.begin() + 14, plain.end() - 3, stuffed.begin() + 17);
  EXPECT_EQ(get_sector_type(stuffed, state), sector_mpeg_audio);
  EXPECT_EQ(state.last_stream_id, 0xC1u);
  EXPECT_EQ(record_pts(stuffed), 5u);
  // A system header that claims more than the record holds leaves nothing to classify.
  Record huge = r;
  huge[14] = 0;
  huge[15] = 0;
  huge[16] = 1;
  huge[17] = 0xBB;
  huge[18] = 0x7F;
  huge[19] = 0xFF;
  EXPECT_EQ(get_sector_type(huge, state), sector_illegal);
}

TEST(SectorType, ShortBuffersNeverReadOutside) {
  Record r = private1(0x80);
  StreamState state;
  for (std::size_t n : {0, 3, 14, 17, 20, 27, 28}) {
    // Truncated copies on the heap, so a sanitizer sees any read past them.
    std::vector<std::uint8_t> part(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(get_sector_type(part, state), sector_illegal) << n;
  }
  EXPECT_EQ(find_substream_id(Bytes()), 0);
}

TEST(Clocks, DecodeScrAndTimestamps) {
  const std::uint64_t values[] = {
      0, 1, 26180, 29183, 90000ull * 3600, (1ull << 32) - 1, (1ull << 32) + 5, (1ull << 33) - 1};
  for (std::uint64_t v : values) {
    std::uint8_t scr[6], ts[5];
    test::put_scr(scr, v, 299);
    test::put_timestamp(ts, 2, v);
    EXPECT_EQ(scr_base(Bytes(scr, 6)), v) << v;
    EXPECT_EQ(scr_extension(Bytes(scr, 6)), 299u);
    EXPECT_EQ(decode_timestamp(Bytes(ts, 5)), v) << v;
  }
  std::uint8_t scr[6];
  test::put_scr(scr, 0, 511);
  EXPECT_EQ(scr_extension(Bytes(scr, 6)), 511u);
}

TEST(Clocks, RecordPtsAndDtsFollowTheFlags) {
  Record both = PackBuilder().pes(0xE0).pts(29183).dts(26180).build();
  EXPECT_EQ(record_pts(both), 29183u);
  EXPECT_EQ(record_dts(both), 26180u);
  Record pts_only = PackBuilder().pes(0xE0).pts(0).build();
  EXPECT_EQ(record_pts(pts_only), 0u);  // a PTS of 0 is there
  EXPECT_EQ(record_dts(pts_only), std::nullopt);
  Record none = PackBuilder().pes(0xE0).build();
  EXPECT_EQ(record_pts(none), std::nullopt);
  // Flags 01 (forbidden) carry no PTS.
  none[21] = 0x40;
  EXPECT_EQ(record_pts(none), std::nullopt);
}

TEST(PictureHeader, FindsGopAndFirstPicture) {
  std::vector<std::uint8_t> two(4096, 0x11);
  auto put = [&](std::size_t at, std::initializer_list<std::uint8_t> b) {
    std::copy(b.begin(), b.end(), two.begin() + static_cast<std::ptrdiff_t>(at));
  };
  put(100, {0, 0, 1, 0xB8, 0, 0, 0, 0});
  put(200, {0, 0, 1, 0x00, 0x00, 0x88});  // temporal_reference 2, type 1
  put(300, {0, 0, 1, 0x00, 0x96, 0x10});  // a later picture is not seen
  PictureInfo p = find_picture_header(two);
  EXPECT_EQ(p.gop, 1);
  EXPECT_EQ(p.frame_number, 2);
  EXPECT_EQ(p.frame_type, 1);

  // temporal_reference 600 = 0x258: 0x96 << 2 | 0
  std::vector<std::uint8_t> big(4096, 0x11);
  std::copy_n(std::initializer_list<std::uint8_t>{0, 0, 1, 0, 0x96, 0x10}.begin(), 6,
              big.begin() + 50);
  p = find_picture_header(big);
  EXPECT_EQ(p.frame_number, 600);
  EXPECT_EQ(p.frame_type, 2);
  EXPECT_EQ(p.gop, -1);

  // A picture start code at 2044 is still found (its fields lie in the next record); at 2045 it is
  // not.
  std::vector<std::uint8_t> edge(4096, 0x11);
  std::copy_n(std::initializer_list<std::uint8_t>{0, 0, 1, 0, 0x00, 0x18}.begin(), 6,
              edge.begin() + 2044);
  EXPECT_EQ(find_picture_header(edge).frame_type, 3);
  std::vector<std::uint8_t> past(4096, 0x11);
  std::copy_n(std::initializer_list<std::uint8_t>{0, 0, 1, 0, 0x00, 0x18}.begin(), 6,
              past.begin() + 2045);
  EXPECT_EQ(find_picture_header(past).frame_number, -1);

  // A GOP header after the picture is not seen.
  std::vector<std::uint8_t> late(4096, 0x11);
  std::copy_n(std::initializer_list<std::uint8_t>{0, 0, 1, 0, 0x00, 0x08}.begin(), 6,
              late.begin() + 10);
  std::copy_n(std::initializer_list<std::uint8_t>{0, 0, 1, 0xB8}.begin(), 4, late.begin() + 40);
  EXPECT_EQ(find_picture_header(late).gop, -1);
}

}  // namespace
}  // namespace quillon
