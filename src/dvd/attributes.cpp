#include "dvd/attributes.h"

#include <cmath>
#include <cstdio>

#include "dvd/stream_kinds.h"

namespace quillon {

namespace {

std::string two_letters(std::uint8_t a, std::uint8_t b) {
  auto letter = [](std::uint8_t c) { return c >= 'a' && c <= 'z'; };
  auto upper = [](std::uint8_t c) { return c >= 'A' && c <= 'Z'; };
  if ((letter(a) || upper(a)) && (letter(b) || upper(b))) {
    std::string s;
    s += static_cast<char>(upper(a) ? a + ('a' - 'A') : a);
    s += static_cast<char>(upper(b) ? b + ('a' - 'A') : b);
    return s;
  }
  return {};
}

int bcd(std::uint32_t v) {
  return static_cast<int>(((v >> 4) & 0xF) * 10 + (v & 0xF));
}

}  // namespace

VideoAttributes decode_video_attributes(std::uint16_t v) {
  VideoAttributes a;
  a.mpeg2 = ((v >> 14) & 3) == 1;
  a.pal = ((v >> 12) & 3) == 1;
  a.wide = ((v >> 10) & 3) == 3;
  // Permitted display: 0 pan-scan and letterbox, 1 pan-scan only, 2 letterbox only, 3 unspecified.
  unsigned permitted = (v >> 8) & 3;
  a.pan_scan = permitted == 0 || permitted == 1;
  a.letterbox = permitted == 0 || permitted == 2;
  a.picture_size = static_cast<int>((v >> 2) & 3);
  a.letterboxed = (v >> 1) & 1;
  a.film = v & 1;
  return a;
}

AudioAttributes decode_audio_attributes(std::span<const std::uint8_t> b) {
  AudioAttributes a;
  if (b.size() < 6) return a;
  switch (b[0] >> 5) {
    case 0:
      a.format = AudioFormat::ac3;
      break;
    case 2:
      a.format = AudioFormat::mpeg1;
      break;
    case 3:
      a.format = AudioFormat::mpeg2;
      break;
    case 4:
      a.format = AudioFormat::lpcm;
      break;
    case 6:
      a.format = AudioFormat::dts;
      break;
    case 7:
      a.format = AudioFormat::sdds;
      break;
    default:
      a.format = AudioFormat::unknown;
      break;
  }
  a.channels = (b[1] & 7) + 1;
  switch ((b[1] >> 4) & 3) {
    case 0:
      a.sample_rate = 48000;
      break;
    case 1:
      a.sample_rate = 96000;
      break;
    case 2:
      a.sample_rate = 44100;
      break;
    default:
      a.sample_rate = 32000;
      break;
  }
  if (a.format == AudioFormat::lpcm) a.bits = 16 + 4 * ((b[1] >> 6) & 3);
  // Language type 1: the code is given.
  if (((b[0] >> 2) & 3) == 1) a.language = two_letters(b[2], b[3]);
  a.extension = b[5];
  return a;
}

SubpictureAttributes decode_subpicture_attributes(std::span<const std::uint8_t> b) {
  SubpictureAttributes a;
  if (b.size() < 6) return a;
  if ((b[0] & 3) == 1) a.language = two_letters(b[2], b[3]);
  a.extension = b[5];
  return a;
}

const char* audio_format_name(AudioFormat f) {
  switch (f) {
    case AudioFormat::ac3:
      return "ac3";
    case AudioFormat::mpeg1:
      return "mpeg1";
    case AudioFormat::mpeg2:
      return "mpeg2";
    case AudioFormat::lpcm:
      return "lpcm";
    case AudioFormat::sdds:
      return "sdds";
    case AudioFormat::dts:
      return "dts";
    case AudioFormat::unknown:
      break;
  }
  return "unknown";
}

int audio_stream_base(AudioFormat f) {
  switch (f) {
    case AudioFormat::ac3:
      return stream_kind_row(StreamKind::ac3).first_id;
    case AudioFormat::dts:
      return stream_kind_row(StreamKind::dts).first_id;
    case AudioFormat::sdds:
      return stream_kind_row(StreamKind::sdds).first_id;
    case AudioFormat::lpcm:
      return stream_kind_row(StreamKind::lpcm).first_id;
    case AudioFormat::mpeg1:
    case AudioFormat::mpeg2:
      return stream_kind_row(StreamKind::mpeg_audio).first_id;
    case AudioFormat::unknown:
      break;
  }
  return 0;
}

std::string audio_extension_name(int e) {
  switch (e) {
    case 1:
      return "normal";
    case 2:
      return "for the visually impaired";
    case 3:
      return "director's comments";
    case 4:
      return "alternate director's comments";
    default:
      return {};
  }
}

std::string subpicture_extension_name(int e) {
  switch (e) {
    case 1:
      return "normal";
    case 2:
      return "large";
    case 3:
      return "children";
    case 5:
      return "normal captions";
    case 6:
      return "large captions";
    case 7:
      return "children's captions";
    case 9:
      return "forced";
    case 13:
      return "director's comments";
    case 14:
      return "large director's comments";
    case 15:
      return "director's comments for children";
    default:
      return {};
  }
}

std::string language_code(std::string_view field) {
  if (field.size() != 2) return std::string();
  return two_letters(static_cast<std::uint8_t>(field[0]), static_cast<std::uint8_t>(field[1]));
}

std::string language_name(const std::string& code) {
  static const struct {
    const char* code;
    const char* name;
  } kNames[] = {
      {"aa", "Afar"},       {"af", "Afrikaans"}, {"ar", "Arabic"},     {"bg", "Bulgarian"},
      {"bn", "Bengali"},    {"ca", "Catalan"},   {"cs", "Czech"},      {"cy", "Welsh"},
      {"da", "Danish"},     {"de", "German"},    {"el", "Greek"},      {"en", "English"},
      {"eo", "Esperanto"},  {"es", "Spanish"},   {"et", "Estonian"},   {"eu", "Basque"},
      {"fa", "Persian"},    {"fi", "Finnish"},   {"fr", "French"},     {"ga", "Irish"},
      {"gl", "Galician"},   {"he", "Hebrew"},    {"hi", "Hindi"},      {"hr", "Croatian"},
      {"hu", "Hungarian"},  {"hy", "Armenian"},  {"id", "Indonesian"}, {"is", "Icelandic"},
      {"it", "Italian"},    {"iw", "Hebrew"},    {"ja", "Japanese"},   {"ka", "Georgian"},
      {"ko", "Korean"},     {"la", "Latin"},     {"lt", "Lithuanian"}, {"lv", "Latvian"},
      {"mk", "Macedonian"}, {"ms", "Malay"},     {"mt", "Maltese"},    {"nl", "Dutch"},
      {"no", "Norwegian"},  {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},
      {"ru", "Russian"},    {"sk", "Slovak"},    {"sl", "Slovenian"},  {"sq", "Albanian"},
      {"sr", "Serbian"},    {"sv", "Swedish"},   {"sw", "Swahili"},    {"ta", "Tamil"},
      {"th", "Thai"},       {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"ur", "Urdu"},
      {"vi", "Vietnamese"}, {"zh", "Chinese"},
  };
  for (const auto& n : kNames)
    if (code == n.code) return n.name;
  return {};
}

AudioControl decode_audio_control(std::uint16_t v) {
  return {(v & 0x8000) != 0, (v >> 8) & 7};
}

SubpictureControl decode_subpicture_control(std::uint32_t v) {
  SubpictureControl c;
  c.available = (v & 0x80000000u) != 0;
  c.four_three = static_cast<int>((v >> 24) & 0x1F);
  c.wide = static_cast<int>((v >> 16) & 0x1F);
  c.letterbox = static_cast<int>((v >> 8) & 0x1F);
  c.pan_scan = static_cast<int>(v & 0x1F);
  return c;
}

PlaybackTime decode_playback_time(std::uint32_t v) {
  PlaybackTime t;
  unsigned rate = (v >> 6) & 3;
  t.fps = rate == 1 ? 25.0 : rate == 3 ? 30000.0 / 1001.0 : 0.0;
  std::uint64_t seconds = static_cast<std::uint64_t>(bcd(v >> 24)) * 3600 +
                          static_cast<std::uint64_t>(bcd(v >> 16)) * 60 +
                          static_cast<std::uint64_t>(bcd(v >> 8));
  double frames_ms = t.fps > 0 ? bcd(v & 0x3F) * 1000.0 / t.fps : 0.0;
  t.ms = seconds * 1000 + static_cast<std::uint64_t>(std::llround(frames_ms));
  return t;
}

std::string format_milliseconds(std::uint64_t ms) {
  return format_clock(ms, 1, '.');
}

std::string format_clock(std::uint64_t ms, int hour_digits, char before_ms) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%0*llu:%02llu:%02llu%c%03llu", hour_digits,
                static_cast<unsigned long long>(ms / 3600000),
                static_cast<unsigned long long>(ms / 60000 % 60),
                static_cast<unsigned long long>(ms / 1000 % 60), before_ms,
                static_cast<unsigned long long>(ms % 1000));
  return buf;
}

}  // namespace quillon
