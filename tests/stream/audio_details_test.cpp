// Audio pack details: AC-3, LPCM and MPEG audio lines after the header blocks.
#include <gtest/gtest.h>

#include "stream/decoder_fixtures.h"
#include "stream/decoders.h"

namespace quillon {
namespace {

using test::Lines;
using test::PackBuilder;
using test::Record;
using Bytes8 = std::vector<std::uint8_t>;

// The lines after the PES header block's closing blank line.
Lines audio_lines(const Record& rec, std::uint32_t t, std::uint32_t kept_id,
                  std::uint64_t address = 0) {
  Lines l = test::decode(rec, t, kept_id, address);
  int i = test::index_starting(l, "    header_data_length");
  if (i < 0) return {};
  while (static_cast<std::size_t>(i) < l.size() && l[static_cast<std::size_t>(i)] != " ") ++i;
  return Lines(l.begin() + i + 1, l.end());
}

Record ac3_pack(std::uint16_t pointer, Bytes8 after_pointer, std::uint8_t frames = 2) {
  Bytes8 payload = {frames, static_cast<std::uint8_t>(pointer >> 8),
                    static_cast<std::uint8_t>(pointer)};
  payload.insert(payload.end(), after_pointer.begin(), after_pointer.end());
  return PackBuilder().pes(0xBD).pts(48120).substream(0x80).payload(payload).build();
}

TEST(AudioDetails, Ac3FrameAfterTheFirstAccessUnitPointer) {
  // PTS alone: the sub-stream id is at record byte 28, the pointer at 30-31.
  Record rec = ac3_pack(1, {0x0B, 0x77, 0x00, 0x00, 0x1C});
  EXPECT_EQ(audio_lines(rec, sector_ac3, 0x80, 4096),
            (Lines{"    stream_id 80 sub_stream_id 80", "    number_of_frame_headers 2",
                   "    first_access_unit_pointer 1 At 4127", "    Sample rate 48K, Bit rate 384K",
                   " "}));

  // A larger pointer reads the frame that far on; padding before it is not a frame.
  Bytes8 gap(300, 0x0B);
  gap.insert(gap.end(), {0x0B, 0x77, 0x12, 0x34, 0x4A});
  EXPECT_EQ(audio_lines(ac3_pack(301, gap), sector_ac3, 0x81).at(3),
            "    Sample rate 44K, Bit rate 80K");
}

TEST(AudioDetails, Ac3SampleAndBitRates) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0x00, "    Sample rate 48K, Bit rate 32K"},
      {0x01, "    Sample rate 48K, Bit rate 32K"},
      {0x02, "    Sample rate 48K, Bit rate 40K"},
      {0x1C, "    Sample rate 48K, Bit rate 384K"},
      {0x1D, "    Sample rate 48K, Bit rate 384K"},
      {0x14, "    Sample rate 48K, Bit rate 192K"},
      {0x25, "    Sample rate 48K, Bit rate 640K"},
      {0x26, "    Sample rate 48K, Bit rate Illegal"},
      {0x3F, "    Sample rate 48K, Bit rate Illegal"},
      {0x40, "    Sample rate 44K, Bit rate 32K"},
      {0x90, "    Sample rate 32K, Bit rate 128K"},
      {0xE1, "    Sample rate 3K, Bit rate 512K"},
      {0xFF, "    Sample rate 3K, Bit rate Illegal"},
  };
  for (const auto& [b4, line] : cases) {
    Listing out;
    const std::uint8_t frame[] = {0x0B, 0x77, 0, 0, b4};
    show_ac3_frame_header(out, frame);
    EXPECT_EQ(out.lines(), Lines{line}) << int{b4};
  }
}

TEST(AudioDetails, Ac3Warnings) {
  // No sync word: the warning, then the fields all the same.
  EXPECT_EQ(audio_lines(ac3_pack(1, {0x12, 0x34, 0, 0, 0x14}), sector_ac3, 0x80),
            (Lines{"    stream_id 80 sub_stream_id 80", "    number_of_frame_headers 2",
                   "    first_access_unit_pointer 1 At 31",
                   "**** No Sync Word at offset location in sector",
                   "    Sample rate 48K, Bit rate 192K", " "}));
  // A pointer of 0 names no frame.
  EXPECT_EQ(audio_lines(ac3_pack(0, {0x0B, 0x77, 0, 0, 0x14}), sector_ac3, 0x80),
            (Lines{"    stream_id 80 sub_stream_id 80", "    number_of_frame_headers 2",
                   "    first_access_unit_pointer 0 At 30",
                   "**** Illegal audio sector offset size of 0", " "}));
}

TEST(AudioDetails, Ac3FrameBeyondThePacket) {
  // s = 28, so the frame lies at 31 + pointer.
  Record beyond = ac3_pack(2017, {});
  EXPECT_EQ(audio_lines(beyond, sector_ac3, 0x80).at(3),
            "**** First AC-3 frame starts in a later packet (record byte 2048, the packet ends "
            "at 2048)");
  Record far = ac3_pack(0xFFFF, {});
  EXPECT_EQ(audio_lines(far, sector_ac3, 0x80).at(3),
            "**** First AC-3 frame starts in a later packet (record byte 65566, the packet ends "
            "at 2048)");
  // The packet ends at 600 and padding follows: a pointer into the padding names
  // a frame of the next packet, not one made of padding bytes.
  Record short_packet = ac3_pack(700, {});
  short_packet[731] = 0x0B;
  short_packet[732] = 0x77;
  test::end_packet_at(short_packet, 14, 600);
  EXPECT_EQ(audio_lines(short_packet, sector_ac3, 0x80),
            (Lines{"    stream_id 80 sub_stream_id 80", "    number_of_frame_headers 2",
                   "    first_access_unit_pointer 700 At 730",
                   "**** First AC-3 frame starts in a later packet (record byte 731, the packet "
                   "ends at 600)",
                   " "}));
  // The sync word at 2045, but byte 4 of the header would be at 2049.
  Record cut = ac3_pack(2014, {});
  cut[2045] = 0x0B;
  cut[2046] = 0x77;
  EXPECT_EQ(audio_lines(cut, sector_ac3, 0x80).at(3),
            "**** AC-3 frame header runs out at the end of the record after 3 bytes");
  for (const Record& r : {beyond, far, cut})
    test::expect_reads_only_the_record(r, sector_ac3, 0x80);
}

TEST(AudioDetails, LpcmHeader) {
  Record rec = PackBuilder()
                   .pes(0xBD)
                   .pts(900)
                   .substream(0xA0)
                   .payload({0x07, 0x00, 0x04, 0xC5, 0x01, 0x80, 0x12, 0x34, 0xAB, 0xCD})
                   .build();
  EXPECT_EQ(
      audio_lines(rec, sector_pcm, 0xA0, 2048),
      (Lines{"    stream_id a0 sub_stream_id a0", "    number_of_frame_headers 7",
             "    first_access_unit_pointer 4 At 2082", "    audio_emphasis_flag 1",
             "    audio_mute_flag 1", "    audio_frame_number 5",
             "    quantization_word_length 0, 16 bits", "    audio_sameple_frequency 0, 48kHz",
             "    number_of_audio_channels 1, 2 channel Stereo", "    dynamic_range 128",
             "    first sample: 1234 abcd", " "}));
}

TEST(AudioDetails, LpcmFormatByte) {
  struct Case {
    std::uint8_t b5;
    const char* quantization;
    const char* frequency;
    const char* channels;
  };
  const Case cases[] = {
      {0x00, "    quantization_word_length 0, 16 bits", "    audio_sameple_frequency 0, 48kHz",
       "    number_of_audio_channels 0, 1 channel Mono"},
      {0x51, "    quantization_word_length 1, 20 bits", "    audio_sameple_frequency 1, 96kHz",
       "    number_of_audio_channels 1, 2 channel Stereo"},
      {0xA2, "    quantization_word_length 2, 24 bits", "    audio_sameple_frequency 2, Illegal",
       "    number_of_audio_channels 2, 3 channel Multi"},
      {0xF5, "    quantization_word_length 3, Illegal", "    audio_sameple_frequency 3, Illegal",
       "    number_of_audio_channels 5, 6 channel Multi"},
      {0x8F, "    quantization_word_length 2, 24 bits", "    audio_sameple_frequency 0, 48kHz",
       "    number_of_audio_channels 7, 8 channel Multi"},
  };
  for (const Case& c : cases) {
    Record rec = PackBuilder()
                     .pes(0xBD)
                     .pts(900)
                     .substream(0xA1)
                     .payload({1, 0, 4, 0x00, c.b5, 0, 0, 0, 0, 0})
                     .build();
    Lines l = audio_lines(rec, sector_pcm, 0xA1);
    ASSERT_GE(l.size(), 9u);
    EXPECT_EQ(l[6], c.quantization);
    EXPECT_EQ(l[7], c.frequency);
    EXPECT_EQ(l[8], c.channels);
  }
}

TEST(AudioDetails, LpcmHeaderCutByTheEndOfTheRecord) {
  // The packet moved so that the sub-stream id is at 2040: the first sample bytes
  // (s + 7 to s + 10) are out.
  Record rec = test::move_packet(
      PackBuilder().pes(0xBD).substream(0xA0).payload({1, 0, 4, 0x00, 0x01, 0x11}).build(),
      2040 - 9);
  Lines l = audio_lines(rec, sector_pcm, 0xA0);
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[l.size() - 3], "    dynamic_range 17");
  EXPECT_EQ(l[l.size() - 2],
            "**** LPCM first sample runs out at the end of the record (byte 2048)");
  test::expect_reads_only_the_record(rec, sector_pcm, 0xA0);
}

Record mpeg_pack(std::uint8_t id, Bytes8 payload) {
  return PackBuilder().pes(id).pts(47698).payload(std::move(payload)).build();
}

TEST(AudioDetails, MpegFrameHeader) {
  // The frame that starts the payload is the one shown (its sync byte is no stuffing).
  Bytes8 payload = {0xFF, 0xFD, 0xA4, 0x00};
  payload.resize(300, 0x55);
  payload.insert(payload.end(), {0xFF, 0xFD, 0xC4, 0x00});
  EXPECT_EQ(audio_lines(mpeg_pack(0xC0, payload), sector_mpeg_audio, 0xC0),
            (Lines{"    stream_id c0 ", "    ID 1 ", "    Layer 2 ", "    Protection bit 1 ",
                   "    Bitrate index 10 ", "    Bitrate 192K", "    sample_frequency selector 1 ",
                   "    sample_frequency 48K", " "}));
  // Stuffing inside the header is passed over by its length, the frame after it found.
  Record stuffed = PackBuilder().pes(0xC0).pts(47698).stuffing(5).payload(payload).build();
  EXPECT_EQ(audio_lines(stuffed, sector_mpeg_audio, 0xC0).at(4), "    Bitrate index 10 ");
}

TEST(AudioDetails, MpegSearchStaysInsideThePacket) {
  // A padding packet after the audio packet holds 0xFF bytes that would read as
  // a Layer III frame of bit rate index 15; they are not searched.
  Record rec = mpeg_pack(0xC0, {0x12, 0x34, 0x56});
  test::end_packet_at(rec, 14, 31);
  EXPECT_EQ(audio_lines(rec, sector_mpeg_audio, 0xC0),
            (Lines{"    stream_id c0 ",
                   "**** No MPEG audio frame header found before the end of the packet", " "}));
}

TEST(AudioDetails, ExtensionAfterPtsAndDts) {
  // PTS, DTS and a P-STD extension: the extension fields stand after the DTS.
  Record rec = PackBuilder()
                   .pes(0xBD)
                   .pts(90000)
                   .dts(86400)
                   .pes_extension(0x1E, 0x4020)
                   .substream(0x80)
                   .payload({1, 0, 1, 0x0B, 0x77, 0, 0, 0x1C})
                   .build();
  Lines l = test::decode(rec, sector_ac3, 0x80);
  EXPECT_EQ(test::index_starting(l, "    DTS"), -1);
  EXPECT_GE(test::index_of(l, "    p-std_buffer_size 32, 4096 bytes"), 0);
  EXPECT_GE(test::index_of(l, "    p-std_buffer_scale 0"), 0);
  EXPECT_GE(test::index_of(l, "    Sample rate 48K, Bit rate 384K"), 0);
}

TEST(AudioDetails, MpegLayersAndRates) {
  struct Case {
    std::uint8_t b1, b2;
    const char* layer;
    const char* rate;
    const char* frequency;
  };
  const Case cases[] = {
      {0xFF, 0x10, "    Layer 3 ", "    Bitrate 32K", "    sample_frequency 44.1K"},
      {0xFE, 0xE8, "    Layer 3 ", "    Bitrate 448K", "    sample_frequency 32K"},
      {0xFD, 0x94, "    Layer 2 ", "    Bitrate 160K", "    sample_frequency 48K"},
      {0xFB, 0x90, "    Layer 1 ", "    Bitrate 128K", "    sample_frequency 44.1K"},
      {0xFB, 0x98, "    Layer 1 ", "    Bitrate 128K", "    sample_frequency 32K"},
      {0xF3, 0xE0, "    Layer 1 ", "    Bitrate 320K", "    sample_frequency 44.1K"},
      {0xFB, 0x00, "    Layer 1 ", "    Illegal audio bit rate index value",
       "    sample_frequency 44.1K"},
  };
  for (const Case& c : cases) {
    Bytes8 payload = {0x00, 0x01, 0xFF, c.b1, c.b2};
    Lines l = audio_lines(mpeg_pack(0xC3, payload), sector_mpeg_audio, 0xC3);
    ASSERT_EQ(l.size(), 9u) << int{c.b1};
    EXPECT_EQ(l[2], c.layer);
    EXPECT_EQ(l[5], c.rate);
    EXPECT_EQ(l[7], c.frequency);
  }
}

TEST(AudioDetails, MpegFalseSyncsInTheData) {
  // 0xFFF patterns with a reserved layer, bit rate index or sample rate code
  // come before the real header: the real one is shown.
  Bytes8 payload = {0x00, 0xFF, 0xF1, 0x10, 0x00, 0xFF, 0xFD, 0xF4, 0x00,
                    0xFF, 0xFD, 0x9C, 0x00, 0xFF, 0xFD, 0x94, 0x00};
  Lines l = audio_lines(mpeg_pack(0xC0, payload), sector_mpeg_audio, 0xC0);
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[4], "    Bitrate index 9 ");
  EXPECT_EQ(l[7], "    sample_frequency 48K");

  // With nothing but a false one, it is shown as found with its reserved values.
  Lines only = audio_lines(mpeg_pack(0xC0, {0x00, 0xFF, 0xFE, 0xFC}), sector_mpeg_audio, 0xC0);
  EXPECT_EQ(only,
            (Lines{"    stream_id c0 ", "    ID 1 ", "    Layer 3 ", "    Protection bit 0 ",
                   "    Bitrate index 15 ", "    Bitrate -2K", "    sample_frequency selector 3 ",
                   "    Illegal sample_frequency selection", " "}));
  Lines layer0 = audio_lines(mpeg_pack(0xC0, {0x00, 0xFF, 0xF9, 0x50}), sector_mpeg_audio, 0xC0);
  EXPECT_EQ(layer0.at(2), "    Layer 0 ");
  EXPECT_EQ(layer0.at(5), "    Illegal audio bit rate index value");
}

TEST(AudioDetails, MpegSearchReachesTheEndOfTheRecord) {
  Lines none = audio_lines(mpeg_pack(0xC0, {0x00, 0x12}), sector_mpeg_audio, 0xC0);
  EXPECT_EQ(none,
            (Lines{"    stream_id c0 ",
                   "**** No MPEG audio frame header found before the end of the packet", " "}));
  Record last = mpeg_pack(0xC0, {0x00});
  last[2046] = 0xFF;
  last[2047] = 0xFD;
  EXPECT_EQ(audio_lines(last, sector_mpeg_audio, 0xC0).at(1),
            "**** MPEG audio frame header at record byte 2046 runs out at the end of the packet");
  Record sync_split = mpeg_pack(0xC0, {0x00});
  sync_split[2047] = 0xFF;
  EXPECT_EQ(audio_lines(sync_split, sector_mpeg_audio, 0xC0).at(1),
            "**** No MPEG audio frame header found before the end of the packet");
  for (const Record& r : {last, sync_split})
    test::expect_reads_only_the_record(r, sector_mpeg_audio, 0xC0);
}

TEST(AudioDetails, WhichLinesByStreamAndPayload) {
  // Stream 0xC8 is MPEG audio to the classifier but has no MPEG lines here.
  Record c8 = mpeg_pack(0xC8, {0xFF, 0xFD, 0xC4, 0x00, 0xFF, 0xFD, 0xC4, 0x00});
  Lines l = test::decode(c8, sector_mpeg_audio, 0xC8);
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(Lines(l.end() - 3, l.end()), (Lines{"    PTS 47698", " ", " "}));
  // A private stream 1 byte outside the AC-3 and LPCM ranges gives nothing more.
  Record other = PackBuilder().pes(0xBD).pts(1).substream(0x88).payload({1, 2, 3}).build();
  l = test::decode(other, sector_ac3, 0x88);
  EXPECT_EQ(Lines(l.end() - 3, l.end()), (Lines{"    PTS 1", " ", " "}));
}

TEST(AudioDetails, MpegDataThatLooksLikeASubStreamId) {
  // Audio data after the header of an MPEG audio packet is not a sub-stream id,
  // even when its first byte falls in the AC-3 or LPCM range.
  for (std::uint8_t first : {std::uint8_t{0x83}, std::uint8_t{0xA1}}) {
    Lines l = audio_lines(mpeg_pack(0xC0, {first, 0x00, 0x12, 0xFF, 0xFD, 0xA4, 0x00}),
                          sector_mpeg_audio, 0xC0);
    ASSERT_EQ(l.size(), 9u) << int{first};
    EXPECT_EQ(l[0], "    stream_id c0 ");
    EXPECT_EQ(l[5], "    Bitrate 192K");
  }
}

TEST(AudioDetails, HeaderBlockOfAnAudioPack) {
  // PTS and DTS: the PTS line, never a DTS line.
  Record both = PackBuilder().pes(0xBD).pts(3000).dts(1000).build();
  Lines l = test::decode(both, sector_ac3, 0x80);
  EXPECT_GE(test::index_of(l, "    PTS 3000"), 0);
  EXPECT_EQ(test::index_starting(l, "    DTS"), -1);

  // With the PES extension the flags byte is at 28, P-STD at 29-30, the sub-stream id at 31.
  Record ext = PackBuilder()
                   .pes(0xBD)
                   .pts(3000)
                   .pes_extension(0x1F, 0x603A)
                   .substream(0x80)
                   .payload({1, 0, 1, 0x0B, 0x77, 0, 0, 0x14})
                   .build();
  l = test::decode(ext, sector_ac3, 0x80);
  int i = test::index_of(l, "    PTS 3000");
  ASSERT_GT(i, 0);
  EXPECT_EQ(Lines(l.begin() + i + 1, l.begin() + i + 9),
            (Lines{"    private_data_flag 0", "    pack_header_field_flag 0",
                   "    program_packet_sequuence_counter_flag 0", "    p-std_buffer_flag 1",
                   "    extension_flag_2 1", "    p-std_buffer_scale 1",
                   "    p-std_buffer_size 58, 59392 bytes", " "}));
  EXPECT_EQ(l[static_cast<std::size_t>(i) + 9], "    stream_id 80 sub_stream_id 80");
  EXPECT_EQ(l.back(), " ");
  EXPECT_EQ(l[l.size() - 2], "    Sample rate 48K, Bit rate 192K");

  // An audio buffer with scale 0 counts in units of 128 bytes.
  Record small = PackBuilder().pes(0xC0).pts(3000).pes_extension(0x10, 0x4020).build();
  l = test::decode(small, sector_mpeg_audio, 0xC0);
  EXPECT_GE(test::index_of(l, "    p-std_buffer_scale 0"), 0);
  EXPECT_GE(test::index_of(l, "    p-std_buffer_size 32, 4096 bytes"), 0);
}

}  // namespace
}  // namespace quillon
