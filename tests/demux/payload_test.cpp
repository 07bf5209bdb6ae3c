// Where the payload of each kind of pack is found, and that it never leaves the record.
#include "demux/payload.h"

#include <gtest/gtest.h>

#include "demux/demux_fixture.h"

namespace quillon::test {
namespace {

Bytes view(const Record& r) {
  return Bytes(r.data(), r.size());
}

TEST(LocateVideoPayload, HeaderFieldsAnnouncedByTheFlags) {
  struct Case {
    const char* name;
    PackBuilder b;
    std::uint16_t offset;
  };
  std::vector<Case> cases = {
      {"neither PTS nor DTS", PackBuilder().pes(0xE0), 23},
      {"PTS only", PackBuilder().pes(0xE0).pts(1000), 28},
      {"PTS and DTS", PackBuilder().pes(0xE0).pts(1000).dts(900), 33},
      {"PTS, DTS and P-STD extension", PackBuilder().pes(0xE0).pts(1000).dts(900).pes_extension(),
       36},
      // Header stuffing is part of the header, not of the video.
      {"PTS and two stuffing bytes", PackBuilder().pes(0xE0).pts(1000).stuffing(2), 30},
  };
  for (const Case& c : cases) {
    Record r = c.b.build();
    VideoPayload p = locate_video_payload(view(r));
    EXPECT_EQ(p.offset, c.offset) << c.name;
    EXPECT_EQ(p.length, 2048 - c.offset) << c.name;
  }
}

TEST(LocateVideoPayload, FlagsWithoutHeaderLengthStillCountTheirFields) {
  // ESCR, ES rate, trick mode, copy info and CRC announced but a header length of 0.
  Record r = PackBuilder().pes(0xE0).build();
  r[21] = 0x3E;
  r[22] = 0;
  EXPECT_EQ(locate_video_payload(view(r)).offset, 23 + 6 + 3 + 1 + 1 + 2);
}

TEST(LocateVideoPayload, StaysInsideTheRecordWhateverTheLengthSays) {
  Record r = PackBuilder().pes(0xE0).pts(1000).build();
  r[18] = 0xFF;
  r[19] = 0xFF;
  VideoPayload p = locate_video_payload(view(r));
  EXPECT_EQ(p.offset + p.length, 2048);

  // A packet shorter than its own header has no payload.
  r[18] = 0;
  r[19] = 3;
  EXPECT_EQ(locate_video_payload(view(r)).length, 0);

  // A record cut short by the end of the file.
  Record full = PackBuilder().pes(0xE0).pts(1000).build();
  p = locate_video_payload(Bytes(full.data(), 100));
  EXPECT_EQ(p.offset, 28);
  EXPECT_EQ(p.length, 72);

  // Too short for the header: nothing, and no read beyond the span.
  p = locate_video_payload(Bytes(full.data(), 20));
  EXPECT_EQ(p.length, 0);
  EXPECT_LE(p.offset, 20);
}

TEST(LocateVideoPayload, PacketAfterASystemHeader) {
  Record r = PackBuilder().system_header().pes(0xE0).pts(1000).build();
  VideoPayload p = locate_video_payload(view(r));
  EXPECT_EQ(p.offset, 38 + 14);
  EXPECT_EQ(p.offset + p.length, 2048);
}

TEST(LocateVideoPayload, ShortPacketEndsBeforeThePadding) {
  Record r = video_pack(pattern(300, 1));
  VideoPayload p = locate_video_payload(view(r));
  EXPECT_EQ(p.offset, 33);
  EXPECT_EQ(p.length, 300);
}

TEST(LocateAudioPayload, KindsOffsetsAndStreamNumbers) {
  struct Case {
    const char* name;
    Record r;
    StreamKind kind;
    std::uint8_t number;
    std::uint16_t offset;
    std::uint16_t length;
  };
  std::vector<Case> cases = {
      // PTS 28, sub-stream id, frame count and pointer: AC-3 frames at 32.
      {"AC-3 0x81", ac3_pack(0x81, pattern(100, 3)), StreamKind::ac3, 1, 32, 100},
      {"LPCM 0xA2", lpcm_pack(0xA2, 0x01, pattern(64, 5)), StreamKind::lpcm, 2, 35, 64},
      {"MPEG 0xC3", mpeg_audio_pack(0xC3, pattern(90, 9)), StreamKind::mpeg_audio, 3, 28, 90},
      {"MPEG 0xC0 with extension",
       sized_pack(PackBuilder().pes(0xC0).pts(5).pes_extension(), pattern(50, 2), false),
       StreamKind::mpeg_audio, 0, 31, 50},
      // No PTS but a P-STD extension: the header is 3 bytes, not 8.
      {"MPEG 0xC1 extension without PTS",
       sized_pack(PackBuilder().pes(0xC1).pes_extension(), pattern(50, 2), false),
       StreamKind::mpeg_audio, 1, 26, 50},
      {"AC-3 with header stuffing",
       sized_pack(PackBuilder().pes(0xBD).pts(9).stuffing(3).substream(0x80),
                  ByteVec{1, 0, 1, 0x0B, 0x77}, true),
       StreamKind::ac3, 0, 35, 2},
  };
  for (const Case& c : cases) {
    AudioPayload p = locate_audio_payload(view(c.r));
    EXPECT_TRUE(p.found) << c.name;
    EXPECT_EQ(p.kind, c.kind) << c.name;
    EXPECT_EQ(p.stream_number, c.number) << c.name;
    EXPECT_EQ(p.offset, c.offset) << c.name;
    EXPECT_EQ(p.length, c.length) << c.name;
  }
}

TEST(LocateAudioPayload, MpegFrameSyncAfterStuffingIsKept) {
  // The first payload byte of an MPEG audio frame is 0xFF like stuffing; only the
  // header length tells them apart.
  ByteVec frame = {0xFF, 0xFD, 0xA4, 0x04};
  Record r = sized_pack(PackBuilder().pes(0xC0).pts(90000).stuffing(1), frame, false);
  AudioPayload p = locate_audio_payload(view(r));
  ASSERT_EQ(p.length, 4);
  EXPECT_EQ(r[p.offset], 0xFF);
  EXPECT_EQ(r[p.offset + 1], 0xFD);
}

TEST(LocateAudioPayload, NotAudioOrNotOurs) {
  EXPECT_FALSE(locate_audio_payload(view(mpeg_audio_pack(0xC8, pattern(10, 1)))).found);
  EXPECT_FALSE(locate_audio_payload(view(spu_pack(0x20, pattern(10, 1), true))).found);
  EXPECT_FALSE(locate_audio_payload(view(video_pack(pattern(10, 1)))).found);
  // Nothing but stuffing after the header: no sub-stream id to find.
  Record r = PackBuilder().pes(0xBD).pts(9).build();
  for (std::size_t i = 28; i < r.size(); ++i) r[i] = 0xFF;
  EXPECT_FALSE(locate_audio_payload(view(r)).found);
}

TEST(ReadLpcmFormat, FormatByteFields) {
  struct Case {
    std::uint8_t byte;
    std::uint16_t bits;
    std::uint32_t rate;
    std::uint16_t channels;
  };
  const Case cases[] = {
      {0x01, 16, 48000, 2}, {0x81, 24, 48000, 2}, {0x45, 20, 48000, 6}, {0x11, 16, 96000, 2},
      {0x00, 16, 48000, 1}, {0xF7, 2, 2, 8},      {0x27, 16, 2, 8},
  };
  for (const Case& c : cases) {
    LpcmFormat f = read_lpcm_format(view(lpcm_pack(0xA0, c.byte, pattern(8, 0))));
    ASSERT_TRUE(f.found) << int(c.byte);
    EXPECT_EQ(f.bits_per_sample, c.bits) << int(c.byte);
    EXPECT_EQ(f.sample_rate, c.rate) << int(c.byte);
    EXPECT_EQ(f.channels, c.channels) << int(c.byte);
  }
  EXPECT_FALSE(read_lpcm_format(view(ac3_pack(0x80, pattern(8, 0)))).found);
}

TEST(LocateSubpicturePayload, UnitBytesAfterTheSubstreamId) {
  SubpicturePayload first = locate_subpicture_payload(view(spu_pack(0x21, pattern(40, 1), true)));
  ASSERT_TRUE(first.found);
  EXPECT_TRUE(first.has_pts);
  EXPECT_EQ(first.substream_id, 0x21);
  EXPECT_EQ(first.offset, 29);
  EXPECT_EQ(first.length, 40);

  SubpicturePayload next = locate_subpicture_payload(view(spu_pack(0x20, pattern(40, 1), false)));
  ASSERT_TRUE(next.found);
  EXPECT_FALSE(next.has_pts);
  EXPECT_EQ(next.offset, 24);
  EXPECT_EQ(next.length, 40);
}

}  // namespace
}  // namespace quillon::test
