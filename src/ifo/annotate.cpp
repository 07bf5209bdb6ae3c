#include "ifo/annotate.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "dvd/attributes.h"
#include "dvd/nav_command.h"
#include "ifo/vtsi_mat.h"
#include "platform/format.h"

namespace quillon {

namespace {

// The bytes of a hex value of exactly out.size() bytes (one leading "x" allowed)
// into out; false when the value is not of that form.
bool read_hex_value(std::string_view value, std::span<std::uint8_t> out) {
  if (!value.empty() && value[0] == 'x') value.remove_prefix(1);
  if (value.size() != 2 * out.size()) return false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    unsigned byte = 0;
    for (char ch : value.substr(2 * i, 2)) {
      if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
      byte = byte * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(ch))
                                                   ? ch - '0'
                                                   : std::tolower(ch) - 'a' + 10);
    }
    out[i] = static_cast<std::uint8_t>(byte);
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> hex_value(std::string_view value, std::size_t n) {
  std::vector<std::uint8_t> out(n);
  if (!read_hex_value(value, out)) return std::nullopt;
  return out;
}

// The same into a fixed array, without a heap buffer: a chain's commands are many.
template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> hex_array(std::string_view value) {
  std::array<std::uint8_t, N> out{};
  if (!read_hex_value(value, out)) return std::nullopt;
  return out;
}

// hex_value's bytes as one number (n at most 4), read without a buffer.
std::optional<std::uint32_t> hex_number(std::string_view value, std::size_t n) {
  if (!value.empty() && value[0] == 'x') value.remove_prefix(1);
  if (value.size() != 2 * n) return std::nullopt;
  std::uint32_t v = 0;
  for (char ch : value) {
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(ch))
                                                ? ch - '0'
                                                : std::tolower(ch) - 'a' + 10);
  }
  return v;
}

std::optional<std::uint64_t> decimal_value(std::string_view value) {
  if (value.empty() || value.size() > 10 || !std::all_of(value.begin(), value.end(), [](char ch) {
        return std::isdigit(static_cast<unsigned char>(ch));
      }))
    return std::nullopt;
  return std::stoull(std::string(value));
}

std::string size_words(std::uint64_t sectors) {
  const double kib = static_cast<double>(sectors) * 2;
  return format("%llu sector%s, ", static_cast<unsigned long long>(sectors),
                sectors == 1 ? "" : "s") +
         (kib < 1024 ? format("%.0f KiB", kib) : format("%.1f MiB", kib / 1024));
}

bool all_zero(const std::vector<std::uint8_t>& b) {
  return std::all_of(b.begin(), b.end(), [](std::uint8_t x) { return x == 0; });
}

// What a multichannel entry says a karaoke stream's channels carry besides
// the accompaniment; empty when it names nothing.
std::string multichannel_words(const MultichannelAudio& a) {
  std::string out;
  auto channel = [&](int n, std::initializer_list<std::pair<bool, const char*>> uses) {
    std::string list;
    for (const auto& [on, name] : uses)
      if (on) list += (list.empty() ? "" : ", ") + std::string(name);
    if (!list.empty())
      out += format("%schannel %d %s", out.empty() ? "karaoke: " : "; ", n, list.c_str());
  };
  channel(0, {{a.ch0_guide_melody, "guide melody"}});
  channel(1, {{a.ch1_guide_melody, "guide melody"}});
  channel(2, {{a.ch2_guide_vocal_1, "guide vocal 1"},
              {a.ch2_guide_vocal_2, "guide vocal 2"},
              {a.ch2_guide_melody_1, "guide melody 1"},
              {a.ch2_guide_melody_2, "guide melody 2"}});
  channel(3, {{a.ch3_guide_vocal_1, "guide vocal 1"},
              {a.ch3_guide_vocal_2, "guide vocal 2"},
              {a.ch3_guide_melody_a, "guide melody A"},
              {a.ch3_sound_effect_a, "sound effect A"}});
  channel(4, {{a.ch4_guide_vocal_1, "guide vocal 1"},
              {a.ch4_guide_vocal_2, "guide vocal 2"},
              {a.ch4_guide_melody_b, "guide melody B"},
              {a.ch4_sound_effect_b, "sound effect B"}});
  return out;
}

// Most keys of a list file have no words; the last character turns nearly
// all of them away before the bytes are compared.
[[gnu::always_inline]] inline bool ends_with(std::string_view key, std::string_view suffix) {
  return key.size() >= suffix.size() &&
         (suffix.empty() || key.data()[key.size() - 1] == suffix.data()[suffix.size() - 1]) &&
         key.substr(key.size() - suffix.size()) == suffix;
}

[[gnu::always_inline]] inline bool starts_with(std::string_view key, std::string_view prefix) {
  return key.size() >= prefix.size() && (prefix.empty() || key.front() == prefix.front()) &&
         key.substr(0, prefix.size()) == prefix;
}

// What isdigit says, in any locale, without a call.
[[gnu::always_inline]] inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string count_words(int n, const char* thing) {
  return format("%d %s%s", n, thing, n == 1 ? "" : "s");
}

std::string language_words(const std::string& code) {
  if (code.empty()) return "no language";
  std::string name = language_name(code);
  return name.empty() ? code : code + " " + name;
}

std::string audio_words(const std::vector<std::uint8_t>& b) {
  AudioAttributes a = decode_audio_attributes(b);
  const char* kind = "unknown coding";
  switch (a.format) {
    case AudioFormat::ac3:
      kind = "AC-3";
      break;
    case AudioFormat::mpeg1:
      kind = "MPEG-1";
      break;
    case AudioFormat::mpeg2:
      kind = "MPEG-2";
      break;
    case AudioFormat::lpcm:
      kind = "LPCM";
      break;
    case AudioFormat::sdds:
      kind = "SDDS";
      break;
    case AudioFormat::dts:
      kind = "DTS";
      break;
    case AudioFormat::unknown:
      break;
  }
  std::string text = kind;
  if (a.bits) text += format(" %d bit", a.bits);
  text += format(" %d ch %d kHz, ", a.channels, a.sample_rate / 1000) + language_words(a.language);
  if (std::string ext = audio_extension_name(a.extension); !ext.empty()) text += ", " + ext;
  return text;
}

std::string subpicture_words(const std::vector<std::uint8_t>& b) {
  SubpictureAttributes s = decode_subpicture_attributes(b);
  std::string text = language_words(s.language);
  if (std::string ext = subpicture_extension_name(s.extension); !ext.empty()) text += ", " + ext;
  return text;
}

std::string video_words(std::uint16_t v) {
  VideoAttributes a = decode_video_attributes(v);
  std::string text = format("%s %dx%d %s %s", a.mpeg2 ? "MPEG-2" : "MPEG-1", a.width(), a.height(),
                            a.wide ? "16:9" : "4:3", a.pal ? "PAL" : "NTSC");
  if (a.wide)
    text += a.letterbox && a.pan_scan ? " (letterbox and pan-scan allowed)"
            : a.letterbox             ? " (letterbox allowed)"
            : a.pan_scan              ? " (pan-scan allowed)"
                                      : " (wide only)";
  if (a.letterboxed) text += ", letterboxed";
  if (a.pal && a.film) text += ", film";
  return text;
}

// DVD-Video's user operations, bit 0 first.
constexpr const char* kUserOperations[25] = {"title or time play",
                                             "chapter search or play",
                                             "title play",
                                             "stop",
                                             "go up",
                                             "time or chapter search",
                                             "previous or top program search",
                                             "next program search",
                                             "forward scan",
                                             "backward scan",
                                             "title menu call",
                                             "root menu call",
                                             "sub-picture menu call",
                                             "audio menu call",
                                             "angle menu call",
                                             "chapter menu call",
                                             "resume",
                                             "button select or activate",
                                             "still off",
                                             "pause on",
                                             "audio stream change",
                                             "sub-picture stream change",
                                             "angle change",
                                             "karaoke audio mix change",
                                             "video presentation mode change"};

std::string user_operation_words(std::uint32_t mask) {
  if (mask == 0) return "no user operation prohibited";
  std::string text = "prohibited: ";
  bool first = true;
  for (unsigned bit = 0; bit < 32; ++bit) {
    if (!(mask >> bit & 1)) continue;
    text += first ? "" : ", ";
    text += bit < 25 ? std::string(kUserOperations[bit]) : format("reserved bit %u", bit);
    first = false;
  }
  return text;
}

// A cell playback entry's category: block, seamless and still, its command.
std::string cell_category_words(std::uint32_t v) {
  std::vector<std::string> parts;
  const unsigned mode = v >> 30, type = (v >> 28) & 3;
  if (mode) {
    const char* where[] = {"", "the first", "a middle", "the last"};
    parts.push_back(
        format("%s cell of %s block", where[mode], type == 1 ? "an angle" : "a reserved kind of"));
  }
  if (v >> 27 & 1) parts.push_back("seamless");
  if (v >> 26 & 1) parts.push_back("interleaved");
  if (v >> 25 & 1) parts.push_back("clock discontinuity");
  if (v >> 22 & 1) parts.push_back("a still after each VOBU");
  const unsigned still = (v >> 8) & 0xff, command = v & 0xff;
  if (still == 255)
    parts.push_back("a still until the viewer goes on");
  else if (still)
    parts.push_back(format("a still of %u s", still));
  if (command) parts.push_back(format("cell command %u", command));
  std::string text;
  for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
  return text.empty() ? "a plain cell" : text;
}

// The menus a language unit holds, from its existence byte.
std::string menus_words(std::string_view key, unsigned exst) {
  const bool vmgm = key.substr(0, 4) == "vmgm";
  const char* kVts[] = {"root", "sub-picture", "audio", "angle", "chapter"};
  std::string text;
  if (vmgm) {
    if (exst & 0x80) text = "title";
  } else {
    for (unsigned bit = 0; bit < 5; ++bit)
      if (exst & (0x80u >> bit)) text += (text.empty() ? "" : ", ") + std::string(kVts[bit]);
  }
  return text.empty() ? "no menu" : "menus: " + text;
}

constexpr const char* kMenuNames[16] = {"",
                                        "",
                                        "title menu",
                                        "root menu",
                                        "sub-picture menu",
                                        "audio menu",
                                        "angle menu",
                                        "chapter menu",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        "",
                                        ""};

// The fields the whole-file assembly computes: written for reading, not read back.
bool computed_field(std::string_view section, std::string_view key) {
  if (section != "vmgi_mat" && section != "vtsi_mat") return false;
  return ends_with(key, "_sa") || ends_with(key, "_ea");
}

// The words of a key that ends in a number; stem is the key without its digits.
std::string numbered_words(std::string_view key, std::string_view stem, std::string_view value) {
  // Each rule below asks for a stem that ends in one of these letters: most
  // numbered keys (addresses, sectors, entries) are turned away here.
  switch (stem.empty() ? '\0' : stem.data()[stem.size() - 1]) {
    case 'e':
    case 'l':
    case 'r':
    case 't':
      break;
    default:
      return {};
  }
  // Navigation commands of a chain: pre1, post2, cell3 after the key prefix.
  if (ends_with(stem, "pgc_pre") || ends_with(stem, "pgc_post") || ends_with(stem, "pgc_cell"))
    if (auto cmd = hex_array<8>(value)) {
      std::string text = describe_nav_command(*cmd);
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      return text;
    }
  if (ends_with(stem, "_ast_ctlt"))
    if (auto v = hex_number(value, 2)) {
      AudioControl a = decode_audio_control(static_cast<std::uint16_t>(*v));
      return a.available ? format("available: the VOBs' audio stream number %d", a.stream)
                         : "not available";
    }
  if (ends_with(stem, "_spst_ctlt"))
    if (auto v = hex_number(value, 4)) {
      SubpictureControl s = decode_subpicture_control(*v);
      return s.available ? format(
                               "sub-picture streams: 4:3 %d, wide %d, letterbox %d, "
                               "pan-scan %d",
                               s.four_three, s.wide, s.letterbox, s.pan_scan)
                         : "not available";
    }
  // Stream attributes (the multichannel entries apart): audio 8 bytes,
  // sub-picture 6. All zero is a record no stream fills.
  if (ends_with(stem, "_mu_ast_atrt")) {
    if (auto b = hex_value(value, vtsi::kMultichannelEntry))
      return multichannel_words(read_multichannel_audio(*b));
  } else if ((ends_with(stem, "_ast_atr") || ends_with(stem, "_ast_atrt")) &&
             key.find("_mu_") == std::string_view::npos) {
    if (auto b = hex_value(value, 8); b && !all_zero(*b)) return audio_words(*b);
  }
  if (ends_with(stem, "_spst_atr") || ends_with(stem, "_spst_atrt"))
    if (auto b = hex_value(value, 6); b && !all_zero(*b)) return subpicture_words(*b);
  if (ends_with(stem, "vts_pgc_cat"))
    if (auto v = hex_number(value, 4))
      return format("%s of title %u", *v >> 31 ? "entry chain" : "chain", (*v >> 24) & 0x7f);
  return {};
}

// The words of a key that ends in a letter.
std::string lettered_words(std::string_view section, std::string_view key, std::string_view value) {
  // Each rule below asks for a key that ends in one of these letters: a rule
  // for a key of another ending adds its letter.
  switch (key.empty() ? '\0' : key.data()[key.size() - 1]) {
    case 'a':
    case 'd':
    case 'l':
    case 'm':
    case 'r':
    case 's':
    case 't':
      break;
    default:
      return {};
  }
  if (ends_with(key, "pb_tm") || ends_with(key, "_pbtm")) {
    if (auto v = hex_number(value, 4)) {
      PlaybackTime t = decode_playback_time(*v);
      return format_milliseconds(t.ms) + (t.fps == 25.0 ? " at 25 fps"
                                          : t.fps > 0.0 ? " at 29.97 fps"
                                                        : ", its frame rate bits name no rate");
    }
  }
  if (ends_with(key, "uop_ctl"))
    if (auto v = hex_number(value, 4)) return user_operation_words(*v);
  if (ends_with(key, "_cat") && key.find("_c_pbit_cell") != std::string_view::npos)
    if (auto v = hex_number(value, 4)) return cell_category_words(*v);
  if (ends_with(key, "_exst"))
    if (auto v = hex_number(value, 1)) return menus_words(key, *v);
  if (ends_with(key, "pgc_cnt"))
    if (auto b = hex_value(value, 4))
      return count_words((*b)[2] & 0x7f, "program") + ", " + count_words((*b)[3], "cell");
  if (ends_with(key, "_ast_atr") && key.find("_mu_") == std::string_view::npos)
    if (auto b = hex_value(value, 8); b && !all_zero(*b)) return audio_words(*b);
  if (ends_with(key, "_spst_atr"))
    if (auto b = hex_value(value, 6); b && !all_zero(*b)) return subpicture_words(*b);
  if (ends_with(key, "_v_atr"))
    if (auto v = hex_number(value, 2); v && *v) return video_words(static_cast<std::uint16_t>(*v));
  if (ends_with(key, "_lcd")) {
    if (value.size() == 2 && std::islower(static_cast<unsigned char>(value[0])) &&
        std::islower(static_cast<unsigned char>(value[1])))
      return language_words(std::string(value));
    if (value == "xffff") return "no language (0xffff, unspecified)";
  }
  if (ends_with(key, "_lui_pgc_cat"))
    if (auto v = hex_number(value, 4)) {
      const char* menu = kMenuNames[(*v >> 24) & 0x0f];
      if (!(*v >> 31)) return "a chain no menu enters by";
      return *menu ? std::string("entry chain of the ") + menu : "entry chain";
    }
  if (key == "vmg_cat")
    if (auto v = hex_number(value, 4)) {
      std::string regions;
      for (unsigned r = 0; r < 8; ++r)
        if (!(*v >> (16 + r) & 1)) regions += (regions.empty() ? "" : ", ") + format("%u", r + 1);
      return regions.empty() ? "plays in no region" : "plays in regions " + regions;
    }
  if (section == "vts_ptt_srpt" && key == "vts_ttu_ns")
    return "a title's chapters are the ptt_srp_pgcn_PGC_PROGRAM keys between its ttu_saNN and "
           "the next: the order of this section matters";
  return {};
}

std::string words(std::string_view section, std::string_view key, std::string_view value) {
  // A rule for a key that ends in a number never takes one that ends in a
  // letter, and the other way round: the key's last character picks the rules.
  std::size_t digits = key.size();
  while (digits > 0 && is_digit(key.data()[digits - 1])) --digits;
  std::string text = digits < key.size() ? numbered_words(key, key.substr(0, digits), value)
                                         : lettered_words(section, key, value);
  if (!text.empty()) return text;
  if (starts_with(key, "reserved_byte")) return "a byte no field holds, kept as the disc has it";
  if (computed_field(section, key)) {
    // The last sector of the video manager, the title set or their IFO.
    if (key == "vmg_ea" || key == "vmgi_ea" || key == "vts_ea" || key == "vtsi_ea")
      if (auto v = decimal_value(value)) {
        return size_words(*v + 1) + "; computed by the assembly";
      }
    return "computed by the assembly";
  }
  return {};
}

}  // namespace

std::string value_annotation(std::string_view section, std::string_view key,
                             std::string_view value) {
  return words(section, key, value);
}

namespace {

// A cell's last sector, with its first beside it: the cell's size. key is lower case.
std::string cell_size_words(const ProfileFile& list, std::string_view section, std::string_view key,
                            std::string_view value) {
  if (!ends_with(key, "_cp_ea")) return {};
  std::string first_key(key.substr(0, key.size() - 2));
  first_key += "sa";
  auto first = decimal_value(list.get(section, first_key, ""));
  auto last = decimal_value(value);
  if (!first || !last || *last < *first) return {};
  return "the last sector of a cell of " + size_words(*last - *first + 1);
}

}  // namespace

void annotate_list_file(ProfileFile& list) {
  // Lower-case copies of the names, their buffers used again key after key.
  std::string section, key, annotated;
  for (std::size_t n = 0; n < list.section_count(); ++n) {
    lower_into(section, list.section_name(n));
    for (std::size_t i = 0; i < list.entry_count(n); ++i) {
      // A later repeat of a key is not the value its key reads: it stays as it is.
      if (!list.found_at(n, i)) continue;
      const std::string_view value = list.value_at(n, i);
      // Values the disassembler writes have no comment; one that has is left alone.
      if (value.find(';') != std::string_view::npos) continue;
      lower_into(key, list.key_at(n, i));
      std::string text = words(section, key, value);
      if (text.empty()) text = cell_size_words(list, list.section_name(n), key, value);
      if (text.empty()) continue;
      annotated.assign(value);
      annotated += "  ; ";
      annotated += text;
      list.set_at(n, i, annotated);
    }
  }
}

}  // namespace quillon
