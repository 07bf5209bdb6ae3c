// Video pack details: sequence header, extensions and picture headers of the payload.
#include <gtest/gtest.h>

#include "stream/decoder_fixtures.h"
#include "stream/decoders.h"

namespace quillon {
namespace {

using test::Lines;
using test::PackBuilder;
using test::Record;
using Es = std::vector<std::uint8_t>;

Es sequence_header(int width, int height, int aspect, int frame_rate, int bit_rate, int vbv) {
  return {0x00,
          0x00,
          0x01,
          0xB3,
          static_cast<std::uint8_t>(width >> 4),
          static_cast<std::uint8_t>((width & 0xF) << 4 | (height >> 8)),
          static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(aspect << 4 | frame_rate),
          static_cast<std::uint8_t>(bit_rate >> 10),
          static_cast<std::uint8_t>(bit_rate >> 2),
          static_cast<std::uint8_t>((bit_rate & 3) << 6 | 0x20 | (vbv >> 5)),
          static_cast<std::uint8_t>((vbv & 0x1F) << 3)};
}
Es sequence_extension(std::uint8_t b4, std::uint8_t b5) {
  return {0x00, 0x00, 0x01, 0xB5, b4, b5, 0x00, 0x01, 0x00, 0x00};
}
Es gop_header() {
  return {0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x40};
}
Es picture_header(int temporal_reference, int type) {
  return {0x00,
          0x00,
          0x01,
          0x00,
          static_cast<std::uint8_t>(temporal_reference >> 2),
          static_cast<std::uint8_t>((temporal_reference & 3) << 6 | type << 3),
          0xFF,
          0xF8};
}
Es picture_coding_extension(std::uint8_t b6, std::uint8_t b7, std::uint8_t b8) {
  return {0x00, 0x00, 0x01, 0xB5, 0x8F, 0xFF, b6, b7, b8};
}
Es cat(std::initializer_list<Es> parts) {
  Es out;
  for (const Es& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Es zeros(std::size_t n) {
  return Es(n, 0x11);
}

// The lines show_video_es adds for a payload.
Lines es_lines(const Es& payload) {
  Listing out;
  show_video_es(out, payload);
  return out.lines();
}

TEST(VideoDetails, PalSequenceWithTwoPictures) {
  Es es = cat({sequence_header(720, 576, 2, 3, 22500, 112), sequence_extension(0x14, 0x8A),
               gop_header(), picture_header(2, 1), picture_coding_extension(0x03, 0x80, 0x80),
               zeros(40), picture_header(0, 3), picture_coding_extension(0x01, 0x02, 0x00)});
  Record rec = PackBuilder().scr(146, 86).pes(0xE0).pts(48600).dts(45000).payload(es).build();
  Lines l = test::decode(rec, sector_video);
  int i = test::index_of(l, "video sequence_header_code 1b3");
  ASSERT_GT(i, 0);
  EXPECT_EQ(l[i - 1], " ");  // the PES header block's closing blank
  Lines expected = {"video sequence_header_code 1b3",
                    "    horizontal_size_value width 720",
                    "    vertical_size_value height 576",
                    "    aspect_ratio_information 2 4:3",
                    "    frame_rate_code 3 25",
                    "    bit_rate_value 22500, 9000000bps",
                    "    vbv_buffer_size_value 112, 229376 bytes",
                    "  SEQUENCE_EXTENSION",
                    "    profile_and_level_indication MP:ML",
                    "    progressive_sequence Set",
                    "    picture_coding_type I frame",
                    "    picture_coding_type B frame",
                    "  PICTURE_CODING_EXTENSION",
                    "    picture_structure Top Field",
                    "    top_field_first Not Set",
                    "    repeat_first_field Set",
                    "    progressive_frame Not Set"};
  EXPECT_EQ(Lines(l.begin() + i, l.end()), expected);
}

TEST(VideoDetails, AspectRatioAndFrameRateTables) {
  const std::pair<int, const char*> aspects[] = {
      {0, "    aspect_ratio_information 0 Illegal"},
      {1, "    aspect_ratio_information 1 1:1 DVD-Video Warning"},
      {2, "    aspect_ratio_information 2 4:3"},
      {3, "    aspect_ratio_information 3 16:9"},
      {4, "    aspect_ratio_information 4 2.21:1 DVD-Video Warning"},
      {5, "    aspect_ratio_information 5 Illegal"},
      {15, "    aspect_ratio_information 15 Illegal"}};
  for (const auto& [code, line] : aspects)
    EXPECT_EQ(es_lines(sequence_header(720, 480, code, 4, 1, 1)).at(3), line);

  const std::pair<int, const char*> rates[] = {
      {0, "    frame_rate_code 0 Illegal"},
      {1, "    frame_rate_code 1 23.976 DVD-Video Warning"},
      {2, "    frame_rate_code 2 24 DVD-Video Warning"},
      {3, "    frame_rate_code 3 25"},
      {4, "    frame_rate_code 4 29.97"},
      {5, "    frame_rate_code 5 30 DVD-Video Warning"},
      {6, "    frame_rate_code 6 50 DVD-Video Warning"},
      {7, "    frame_rate_code 7 59.94 DVD-Video Warning"},
      {8, "    frame_rate_code 8 60 DVD-Video Warning"},
      {9, "    frame_rate_code 9 Illegal"},
      {15, "    frame_rate_code 15 Illegal"}};
  for (const auto& [code, line] : rates)
    EXPECT_EQ(es_lines(sequence_header(720, 480, 2, code, 1, 1)).at(4), line);
}

TEST(VideoDetails, SizesAndRatesUseEveryBit) {
  // Widest values of each field, so a dropped bit shows.
  Lines l = es_lines(sequence_header(4095, 4095, 3, 4, (1 << 18) - 1, 1023));
  EXPECT_EQ(l.at(1), "    horizontal_size_value width 4095");
  EXPECT_EQ(l.at(2), "    vertical_size_value height 4095");
  EXPECT_EQ(l.at(5), "    bit_rate_value 262143, 104857200bps");
  EXPECT_EQ(l.at(6), "    vbv_buffer_size_value 1023, 2095104 bytes");
  l = es_lines(sequence_header(352, 288, 2, 3, 3, 33));
  EXPECT_EQ(l.at(5), "    bit_rate_value 3, 1200bps");
  EXPECT_EQ(l.at(6), "    vbv_buffer_size_value 33, 67584 bytes");
}

TEST(VideoDetails, ProfileAndLevel) {
  struct Case {
    std::uint8_t b4, b5;
    const char* profile_level;
    const char* progressive;
  };
  const Case cases[] = {
      {0x14, 0x8A, "    profile_and_level_indication MP:ML", "    progressive_sequence Set"},
      {0x14, 0x80, "    profile_and_level_indication MP:ML", "    progressive_sequence Not Set"},
      {0x11, 0x40, "    profile_and_level_indication HP:HL", "    progressive_sequence Not Set"},
      {0x12, 0x60, "    profile_and_level_indication Spatially ScallableP:H 1440L",
       "    progressive_sequence Not Set"},
      {0x13, 0xA0, "    profile_and_level_indication SNR ScalableP:LL",
       "    progressive_sequence Not Set"},
      {0x15, 0x80, "    profile_and_level_indication SP:ML", "    progressive_sequence Not Set"},
      {0x18, 0x50, "    profile_and_level_indication ??P:??L", "    progressive_sequence Not Set"},
  };
  for (const Case& c : cases) {
    Lines ext = test::block_after(
        es_lines(cat({sequence_header(720, 576, 2, 3, 1, 1), sequence_extension(c.b4, c.b5)})),
        "  SEQUENCE_EXTENSION");
    EXPECT_EQ(ext, (Lines{c.profile_level, c.progressive}));
  }
}

TEST(VideoDetails, SequenceExtensionOnlyInTheFirst1035Bytes) {
  // An extension start code with another id (picture coding, 8) is not a sequence extension.
  Es base = cat({sequence_header(720, 576, 2, 3, 1, 1), picture_coding_extension(3, 0, 0)});
  for (std::size_t at : {std::size_t{1034}, std::size_t{1035}}) {
    Es es = base;
    es.resize(at, 0x22);
    es = cat({es, sequence_extension(0x14, 0x8A)});
    Lines l = es_lines(es);
    EXPECT_EQ(test::index_of(l, "  SEQUENCE_EXTENSION") >= 0, at == 1034) << at;
    EXPECT_EQ(test::index_of(l, "  PICTURE_CODING_EXTENSION"), -1);
  }
}

TEST(VideoDetails, PicturesAnywhereButOnlyAfterASequenceHeader) {
  Record mid_gop = PackBuilder().pes(0xE0).payload(cat({zeros(20), picture_header(1, 2)})).build();
  Lines l = test::decode(mid_gop, sector_video);
  EXPECT_EQ(l.back(), " ");  // the header block's blank, and nothing after it
  EXPECT_EQ(test::count_containing(l, "picture_coding_type"), 0);

  // Picture headers late in the record are found; every type code has its line.
  Es es = sequence_header(720, 576, 2, 3, 1, 1);
  es.resize(1500, 0x33);
  for (int type : {2, 0, 4, 7}) es = cat({es, picture_header(5, type)});
  Lines types;
  for (const std::string& line : es_lines(es))
    if (line.find("picture_coding_type") != std::string::npos) types.push_back(line);
  EXPECT_EQ(types,
            (Lines{"    picture_coding_type P frame", "    picture_coding_type Illegal frame type",
                   "    picture_coding_type Illegal frame type",
                   "    picture_coding_type Illegal frame type"}));
}

TEST(VideoDetails, PictureCodingExtensionWithin16BytesOfTheLastPicture) {
  for (std::size_t gap : {std::size_t{4}, std::size_t{8}, std::size_t{9}}) {
    Es es = cat({sequence_header(720, 576, 2, 3, 1, 1), picture_header(0, 1)});
    es.resize(es.size() + gap, 0x44);  // picture header is 8 bytes: extension at L + 8 + gap
    es = cat({es, picture_coding_extension(0x02, 0x80, 0x80)});
    Lines l = es_lines(es);
    bool expected = 8 + gap <= 15;
    EXPECT_EQ(test::index_of(l, "    picture_structure Bottom Field") >= 0, expected) << gap;
    if (expected) {
      EXPECT_EQ(test::block_after(l, "  PICTURE_CODING_EXTENSION"),
                (Lines{"    picture_structure Bottom Field", "    top_field_first Set",
                       "    repeat_first_field Not Set", "    progressive_frame Set"}));
    }
  }
  Lines illegal = es_lines(cat({sequence_header(720, 576, 2, 3, 1, 1), picture_header(0, 1),
                                picture_coding_extension(0x00, 0x00, 0x00)}));
  EXPECT_GE(test::index_of(illegal, "    picture_structure Illegal"), 0);
}

// Headers that the end of the record cuts short get a line saying so, never
// values from beyond the record.
TEST(VideoDetails, HeadersCutByTheEndOfTheRecord) {
  auto at_end = [](const Es& tail) {
    // The packet moved so that tail ends exactly at the end of the record.
    return test::move_packet(PackBuilder().pes(0xE0).payload(tail).build(), 2048 - 9 - tail.size());
  };
  Es seq = sequence_header(720, 576, 2, 3, 1, 1);

  Record cut_sequence = at_end(Es(seq.begin(), seq.begin() + 8));
  Lines l = test::decode(cut_sequence, sector_video);
  EXPECT_EQ(l.back(), "**** sequence header at payload byte 0 runs out at the end of the record");
  EXPECT_EQ(test::count_containing(l, "width"), 0);

  Es pic = picture_header(0, 1);
  Record cut_picture = at_end(cat({seq, Es(pic.begin(), pic.begin() + 5)}));
  l = test::decode(cut_picture, sector_video);
  EXPECT_EQ(l.back(), "**** picture header at payload byte 12 runs out at the end of the record");

  Es ext = picture_coding_extension(3, 0x80, 0x80);
  Record cut_extension = at_end(cat({seq, pic, Es(ext.begin(), ext.begin() + 7)}));
  l = test::decode(cut_extension, sector_video);
  EXPECT_EQ(l[l.size() - 2], "    picture_coding_type I frame");
  EXPECT_EQ(l.back(),
            "**** picture coding extension at payload byte 20 runs out at the end of the record");

  Es sext = sequence_extension(0x14, 0x8A);
  Record cut_sequence_extension = at_end(cat({seq, Es(sext.begin(), sext.begin() + 5)}));
  l = test::decode(cut_sequence_extension, sector_video);
  EXPECT_EQ(l.back(),
            "**** sequence extension at payload byte 12 runs out at the end of the record");

  for (const Record& r : {cut_sequence, cut_picture, cut_extension, cut_sequence_extension})
    test::expect_reads_only_the_record(r, sector_video, 0xE0);
}

}  // namespace
}  // namespace quillon
