#pragma once
// The stream attribute records of the management tables (video 2 bytes, audio 8,
// sub-picture 6) and the PGC stream control words, decoded into plain values.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quillon {

struct VideoAttributes {
  bool mpeg2 = false;
  bool pal = false;       // else NTSC
  bool wide = false;      // 16:9, else 4:3
  bool letterbox = true;  // the permitted display modes of a wide picture
  bool pan_scan = true;
  int picture_size = 0;      // 0 full (720), 1 704, 2 352, 3 352 at half the lines
  bool letterboxed = false;  // a 4:3 picture that holds a letterbox
  bool film = false;         // else camera (PAL only)
  int width() const { return picture_size == 0 ? 720 : picture_size == 1 ? 704 : 352; }
  int height() const { return (pal ? 576 : 480) / (picture_size == 3 ? 2 : 1); }
};

enum class AudioFormat { ac3, mpeg1, mpeg2, lpcm, sdds, dts, unknown };

struct AudioAttributes {
  AudioFormat format = AudioFormat::unknown;
  int channels = 0;
  int sample_rate = 0;   // Hz
  int bits = 0;          // LPCM quantization; 0 where the format has none
  std::string language;  // two letters, or empty when the record names none
  int extension = 0;     // code extension: 0 unspecified, 1 normal, 2 visually impaired, ...
};

struct SubpictureAttributes {
  std::string language;
  int extension = 0;
};

VideoAttributes decode_video_attributes(std::uint16_t v);
AudioAttributes decode_audio_attributes(std::span<const std::uint8_t> a);
SubpictureAttributes decode_subpicture_attributes(std::span<const std::uint8_t> a);

// "ac3", "mpeg1", "mpeg2", "lpcm", "sdds", "dts", "unknown".
const char* audio_format_name(AudioFormat f);
// The first stream id of the format in a program stream: 0x80 AC-3, 0x88 DTS,
// 0x90 SDDS, 0xA0 LPCM, 0xC0 MPEG; 0 when unknown.
int audio_stream_base(AudioFormat f);
// "Director's comments" and the like; empty for 0 and unknown values.
std::string audio_extension_name(int extension);
std::string subpicture_extension_name(int extension);
// A language code field as two lower-case letters; empty when it holds anything
// else (0xFFFF and zeros stand for "no language" on real discs).
std::string language_code(std::string_view field);
// English name of an ISO 639-1 code ("en" -> "English"); empty when not known.
std::string language_name(const std::string& code);

// PGC audio stream control: bit 15 available, bits 10-8 the stream number in the VOB.
struct AudioControl {
  bool available = false;
  int stream = 0;
};
AudioControl decode_audio_control(std::uint16_t v);

// PGC sub-picture stream control: bit 31 available, then the stream numbers
// for 4:3, wide, letterbox and pan-scan display, 5 bits each.
struct SubpictureControl {
  bool available = false;
  int four_three = 0;
  int wide = 0;
  int letterbox = 0;
  int pan_scan = 0;
};
SubpictureControl decode_subpicture_control(std::uint32_t v);

// A BCD playback time (hh mm ss ff, the frame rate in the top bits of ff) in milliseconds.
struct PlaybackTime {
  std::uint64_t ms = 0;
  double fps = 0;  // 25, 29.97, or 0 when the rate bits are illegal
};
PlaybackTime decode_playback_time(std::uint32_t bcd);
// "h:mm:ss.fff".
std::string format_milliseconds(std::uint64_t ms);
// hh:mm:ss, the hours at least hour_digits wide, then before_ms and the milliseconds
// ("00:00:02.000" for chapters, "00:00:02:000" for VobSub).
std::string format_clock(std::uint64_t ms, int hour_digits, char before_ms);

}  // namespace quillon
