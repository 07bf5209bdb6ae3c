#pragma once
// The frame headers of the audio formats DVD-Video carries, read into plain
// values: what the disc check holds a title set's audio attributes against.
#include <array>
#include <cstdint>
#include <optional>

#include "dvd/stream_kinds.h"
#include "platform/bytes.h"

namespace quillon {

// Nominal AC-3 rates in kbit/s; two consecutive frame size codes share one.
inline constexpr std::array<int, 19> kAc3Rates = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                                  192, 224, 256, 320, 384, 448, 512, 576, 640};

// MPEG-1 audio bit rates in kbit/s by bit rate index; -1 free format, -2 forbidden.
inline constexpr std::array<std::array<int, 16>, 3> kMpegRates = {{
    {-1, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, -2},  // Layer I
    {-1, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, -2},     // Layer II
    {-1, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -2},      // Layer III
}};

struct AudioFrame {
  int sample_rate = 0;    // Hz
  int channels = 0;       // every channel the frame codes, the low-frequency one too
  int bit_rate = 0;       // kbit/s; 0 where the header gives no fixed rate
  std::size_t bytes = 0;  // the whole frame, its header included
  int samples = 0;        // per channel: what the frame lasts
};

// The first frame header that begins at or after from and lies whole within
// bytes; a sync word followed by reserved codes is passed over. Nothing when
// there is none.
std::optional<AudioFrame> find_ac3_frame(Bytes bytes, std::size_t from = 0);
// DTS core frames in the 16-bit big-endian form a DVD carries.
std::optional<AudioFrame> find_dts_frame(Bytes bytes, std::size_t from = 0);
// MPEG-1 audio frames (Layers I-III), and MPEG-2's at the lower rates. Where
// the next frame's start lies within bytes, its sync word must be there too:
// audio data is full of 0xFFF patterns.
std::optional<AudioFrame> find_mpeg_audio_frame(Bytes bytes, std::size_t from = 0);

// The frame whose header begins exactly at bytes[at], of the kind given (ac3,
// dts or mpeg_audio); nothing when no such header lies whole there.
std::optional<AudioFrame> audio_frame_at(StreamKind kind, Bytes bytes, std::size_t at);

}  // namespace quillon
