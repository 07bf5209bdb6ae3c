#include "disc/disc_view.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "ifo/values.h"
#include "platform/format.h"

namespace quillon {

namespace {

std::string language_text(const std::string& code) {
  if (code.empty()) return "no language";
  std::string name = language_name(code);
  return name.empty() ? code : code + " (" + name + ")";
}

std::string hex_id(int id) {
  return format("0x%02x", id);
}

std::string palette_entry(std::uint32_t v) {
  return format("%06x", v & 0xFFFFFF);
}

std::string audio_line(const DiscAudio& a) {
  const AudioAttributes& at = a.attributes;
  std::string id = a.stream_id ? format("stream 0x%02x", *a.stream_id) : "no stream";
  std::string s = format("    Audio %d: %s, %s, %d ch, %d Hz", a.number, id.c_str(),
                         audio_format_name(at.format), at.channels, at.sample_rate);
  if (at.bits) s += format(", %d bit", at.bits);
  s += ", " + language_text(at.language);
  std::string ext = audio_extension_name(at.extension);
  if (!ext.empty()) s += ", " + ext;
  if (!a.available) s += ", not available in the PGC";
  return s;
}

std::string subpicture_line(const DiscSubpicture& sp) {
  std::string s = format("    Sub-picture %d:", sp.number);
  bool first = true;
  for (const char* mode : {"4:3", "wide", "letterbox", "pan_scan"}) {
    auto it = sp.stream_ids.find(mode);
    if (it == sp.stream_ids.end()) continue;
    s += format("%s %s 0x%02x", first ? "" : ",", mode, it->second);
    first = false;
  }
  if (first) s += " no stream";
  s += ", " + language_text(sp.attributes.language);
  std::string ext = subpicture_extension_name(sp.attributes.extension);
  if (!ext.empty()) s += ", " + ext;
  if (!sp.available) s += ", not available in the PGC";
  return s;
}

std::vector<std::string> display_modes(const VideoAttributes& v) {
  std::vector<std::string> modes;
  if (!v.wide) return modes;
  if (v.pan_scan) modes.push_back("pan_scan");
  if (v.letterbox) modes.push_back("letterbox");
  return modes;
}

// As lsdvd names them: coding, standard, aspect, size, display modes, film or camera, letterbox.
std::string video_text(const VideoAttributes& v) {
  std::string modes = v.pan_scan && v.letterbox ? "pan-scan and letterbox"
                      : v.pan_scan              ? "pan-scan"
                      : v.letterbox             ? "letterbox"
                                                : "no pan-scan or letterbox";
  // The display modes are those of a wide picture; a 4:3 one has none to choose.
  return format("%s, %s, %s, %dx%d, %s%s%s", v.mpeg2 ? "MPEG-2" : "MPEG-1", v.pal ? "PAL" : "NTSC",
                v.wide ? "16:9" : "4:3", v.width(), v.height(),
                v.wide ? (modes + ", ").c_str() : "", v.film ? "film" : "camera",
                v.letterboxed ? ", letterboxed" : "");
}

// The sectors of a title's cells, in bytes.
std::uint64_t title_bytes(const DiscTitle& t) {
  std::uint64_t sectors = 0;
  for (const DiscCell& c : t.cells)
    if (c.last_sector >= c.first_sector) sectors += c.last_sector - c.first_sector + 1;
  return sectors * 2048;
}

// "PGC 1", or "PGCs 1, 2, 3" for a title whose chapters lie in several chains.
std::string chains_text(const DiscTitle& t) {
  if (t.pgcs.size() <= 1) return t.pgc ? format("PGC %d", t.pgc) : std::string("no PGC");
  std::string s = "PGCs";
  for (std::size_t i = 0; i < t.pgcs.size(); ++i) s += format("%s %d", i ? "," : "", t.pgcs[i]);
  return s;
}

}  // namespace

void list_disc(const DiscModel& d, Listing& out, std::vector<DiscLinePlace>* places) {
  // The place of the line about to be added; every other line leads nowhere.
  const std::size_t first_line = out.size();
  auto lead_to = [&](const DiscTitle& t, const DiscCell& c) {
    if (!places) return;
    places->resize(out.size() - first_line);
    places->push_back(DiscLinePlace{t.title_set, c.first_sector, t.number});
  };

  out.add_linef("Disc: %s", d.folder.c_str());
  if (d.vmg_read) {
    out.add_linef("Provider: %s", shown_text(d.provider).c_str());
    std::string regions;
    for (int r : d.regions) regions += format(" %d", r);
    out.add_linef("VMG category: %08x, playable in regions:%s", d.vmg_category,
                  regions.empty() ? " none" : regions.c_str());
  } else {
    out.add_line(
        "Video manager: none (neither VIDEO_TS.IFO nor VIDEO_TS.BUP can be read); the title sets "
        "found are read on their own");
  }
  out.add_linef("Title sets: %d, titles: %zu", d.title_sets, d.titles.size());
  for (const DiscDomain& dom : d.domains)
    if (dom.titles)
      out.add_linef("%s video: %s", dom.name.substr(0, dom.name.size() - 6).c_str(),
                    video_text(dom.video).c_str());
  if (d.first_play.empty() && d.vmg_read) out.add_line("First play: no commands");
  for (const std::string& c : d.first_play) out.add_linef("First play: %s", c.c_str());
  for (const DiscTitle& t : d.titles) {
    if (!t.cells.empty()) lead_to(t, t.cells.front());
    out.add_linef(
        "Title %d: title set %d, title %d in the set, %s, %d angle(s), playback type %02x, "
        "length %s",
        t.number, t.title_set, t.title_in_set, chains_text(t).c_str(), t.angles, t.playback_type,
        format_milliseconds(t.length_ms).c_str());
    for (const DiscChapter& c : t.chapters) {
      for (const DiscCell& cell : t.cells)
        if (cell.pgc == c.pgc && cell.number == c.start_cell) {
          lead_to(t, cell);
          break;
        }
      out.add_linef("  Chapter %d: PGC %d program %d, start cell %d, length %s, starts at %s",
                    c.number, c.pgc, c.program, c.start_cell,
                    format_milliseconds(c.length_ms).c_str(),
                    format_milliseconds(c.start_ms).c_str());
    }
    for (const DiscCell& c : t.cells) {
      lead_to(t, c);
      out.add_linef("  Cell %d: %slength %s, sectors %u-%u, VOB %d cell %d%s%s%s", c.number,
                    t.pgcs.size() > 1 ? format("PGC %d, ", c.pgc).c_str() : "",
                    format_milliseconds(c.length_ms).c_str(), c.first_sector, c.last_sector,
                    c.vob_id, c.cell_id, c.seamless ? ", seamless" : "",
                    c.interleaved ? ", interleaved" : "",
                    c.angle ? format(", angle %d", c.angle).c_str() : "");
    }
    for (const DiscAudio& a : t.audio) out.add_line(audio_line(a));
    for (const DiscSubpicture& sp : t.subpictures) out.add_line(subpicture_line(sp));
    std::string palette;
    for (std::uint32_t p : t.palette) palette += " " + palette_entry(p);
    if (!palette.empty()) out.add_linef("  Palette (YCrCb):%s", palette.c_str());
  }
  for (const DiscMenus& m : d.menus) {
    out.add_linef("Menus of the %s: %zu PGC(s)", m.domain.c_str(), m.menus.size());
    for (const DiscMenu& menu : m.menus) {
      std::string s = format("  Language unit %d (%s) PGC %d: length %s", menu.language_unit,
                             menu.language.empty() ? "--" : menu.language.c_str(), menu.pgc,
                             format_milliseconds(menu.length_ms).c_str());
      if (menu.entry)
        s += ", entry " + (menu.entry_type.empty() ? std::string("PGC") : menu.entry_type);
      if (menu.buttons) s += format(", %d button(s)", *menu.buttons);
      out.add_line(s);
    }
  }
  list_disc_problems(d, out);
  if (places) places->resize(out.size() - first_line);
}

void list_disc_problems(const DiscModel& d, Listing& out) {
  if (d.problems.empty())
    out.add_line("Problems: none");
  else
    out.add_linef("Problems: %zu", d.problems.size());
  for (const std::string& p : d.problems) out.add_linef("  %s", p.c_str());
}

std::string disc_problems_json(const DiscModel& d) {
  nlohmann::ordered_json doc = {{"folder", d.folder}, {"problems", d.problems}};
  return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

namespace {

// The overview's JSON written straight into its text, as nlohmann's dump(2) lays it out:
// two spaces a level, "key": value, "[]" and "{}" when empty. Building the document as
// a tree first cost more than reading the disc.
class JsonText {
 public:
  void open_object() { open('{'); }
  void close_object() { close('}'); }
  void open_array() { open('['); }
  void close_array() { close(']'); }
  // k is one of the document's own names, plain ASCII: written as it is.
  JsonText& key(std::string_view k) {
    item();
    out_ += '"';
    out_ += k;
    out_ += "\": ";
    keyed_ = true;
    return *this;
  }
  void null() { scalar("null"); }
  void boolean(bool b) { scalar(b ? "true" : "false"); }
  void number(long long v) { scalar(std::to_string(v)); }
  void number(unsigned long long v) { scalar(std::to_string(v)); }
  void number(int v) { number(static_cast<long long>(v)); }
  void number(std::uint32_t v) { number(static_cast<unsigned long long>(v)); }
  void number(std::uint64_t v) { number(static_cast<unsigned long long>(v)); }
  // Doubles and strings that need escaping (or are not plain ASCII) are left to the
  // library, so its rounding and its replacement of stray bytes stay as they were.
  void real(double v) { scalar(nlohmann::ordered_json(v).dump()); }
  void text(std::string_view s) {
    item();
    string(s);
  }
  void optional(const std::optional<int>& v) { v ? number(*v) : null(); }
  void texts(const std::vector<std::string>& list) {
    open_array();
    for (const std::string& s : list) text(s);
    close_array();
  }
  void numbers(const std::vector<int>& list) {
    open_array();
    for (int v : list) number(v);
    close_array();
  }
  std::string take() { return std::move(out_); }

 private:
  // Before a value: the comma and the line of the one before, unless a key leads it.
  void item() {
    if (keyed_) {
      keyed_ = false;
      return;
    }
    if (counts_.empty()) return;
    out_ += counts_.back()++ ? ",\n" : "\n";
    out_.append(2 * counts_.size(), ' ');
  }
  void scalar(std::string_view v) {
    item();
    out_ += v;
  }
  void open(char c) {
    item();
    out_ += c;
    counts_.push_back(0);
  }
  void close(char c) {
    const std::size_t n = counts_.back();
    counts_.pop_back();
    if (n) {
      out_ += '\n';
      out_.append(2 * counts_.size(), ' ');
    }
    out_ += c;
  }
  void string(std::string_view s) {
    static constexpr auto kPlain = [] {
      std::array<bool, 256> plain{};
      for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
      return plain;
    }();
    const bool plain = std::all_of(s.begin(), s.end(),
                                   [](char c) { return kPlain[static_cast<unsigned char>(c)]; });
    if (!plain) {
      out_ += nlohmann::ordered_json(std::string(s))
                  .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      return;
    }
    out_ += '"';
    out_ += s;
    out_ += '"';
  }

  std::string out_;
  std::vector<std::size_t> counts_;  // values so far in each open array or object
  bool keyed_ = false;               // a key was written; its value follows on its line
};

void title_json(const DiscTitle& t, bool longest, JsonText& j) {
  j.open_object();
  j.key("number").number(t.number);
  j.key("title_set").number(t.title_set);
  j.key("title_in_set").number(t.title_in_set);
  j.key("pgc");
  t.pgc ? j.number(t.pgc) : j.null();
  j.key("pgcs").numbers(t.pgcs);
  j.key("angles").number(t.angles);
  j.key("playback_type").number(t.playback_type);
  j.key("length_ms").number(t.length_ms);
  j.key("longest").boolean(longest);
  j.key("size_bytes").number(title_bytes(t));
  j.key("fps").real(t.fps);
  j.key("chapters").open_array();
  for (const DiscChapter& c : t.chapters) {
    j.open_object();
    j.key("number").number(c.number);
    j.key("pgc").number(c.pgc);
    j.key("program").number(c.program);
    j.key("start_cell").number(c.start_cell);
    j.key("length_ms").number(c.length_ms);
    j.key("start_ms").number(c.start_ms);
    j.close_object();
  }
  j.close_array();
  j.key("cells").open_array();
  for (const DiscCell& c : t.cells) {
    j.open_object();
    j.key("number").number(c.number);
    j.key("pgc").number(c.pgc);
    j.key("length_ms").number(c.length_ms);
    j.key("first_sector").number(c.first_sector);
    j.key("last_sector").number(c.last_sector);
    j.key("vob_id").number(c.vob_id);
    j.key("cell_id").number(c.cell_id);
    j.key("seamless").boolean(c.seamless);
    j.key("interleaved").boolean(c.interleaved);
    j.key("angle");
    c.angle ? j.number(c.angle) : j.null();
    j.close_object();
  }
  j.close_array();
  j.key("audio").open_array();
  for (const DiscAudio& a : t.audio) {
    j.open_object();
    j.key("number").number(a.number);
    j.key("stream_id").optional(a.stream_id);
    j.key("stream_id_hex");
    a.stream_id ? j.text(hex_id(*a.stream_id)) : j.null();
    j.key("format").text(audio_format_name(a.attributes.format));
    j.key("channels").number(a.attributes.channels);
    j.key("sample_rate").number(a.attributes.sample_rate);
    j.key("bits").number(a.attributes.bits);
    j.key("language").text(a.attributes.language);
    j.key("extension").text(audio_extension_name(a.attributes.extension));
    j.key("available").boolean(a.available);
    j.close_object();
  }
  j.close_array();
  j.key("subpictures").open_array();
  for (const DiscSubpicture& sp : t.subpictures) {
    j.open_object();
    j.key("number").number(sp.number);
    // An available stream has an object of ids, however few; one that is not has none.
    const bool ids = sp.available || !sp.stream_ids.empty();
    for (bool as_hex : {false, true}) {
      j.key(as_hex ? "stream_ids_hex" : "stream_ids");
      if (!ids) {
        j.null();
        continue;
      }
      j.open_object();
      for (const auto& [mode, id] : sp.stream_ids) {
        j.key(mode);
        as_hex ? j.text(hex_id(id)) : j.number(id);
      }
      j.close_object();
    }
    j.key("language").text(sp.attributes.language);
    j.key("extension").text(subpicture_extension_name(sp.attributes.extension));
    j.key("available").boolean(sp.available);
    j.close_object();
  }
  j.close_array();
  j.key("palette").open_array();
  for (std::uint32_t p : t.palette) j.text(palette_entry(p));
  j.close_array();
  j.close_object();
}

}  // namespace

std::string disc_json(const DiscModel& d) {
  // In the order of the overview.
  JsonText j;
  j.open_object();
  j.key("folder").text(d.folder);
  j.key("video_manager").boolean(d.vmg_read);
  j.key("provider").text(d.provider);
  j.key("vmg_category").number(d.vmg_category);
  j.key("regions").numbers(d.regions);
  j.key("title_sets").number(d.title_sets);
  j.key("first_play").texts(d.first_play);
  j.key("video").open_array();
  for (const DiscDomain& dom : d.domains) {
    if (!dom.titles) continue;
    const VideoAttributes& v = dom.video;
    j.open_object();
    j.key("title_set").number(std::atoi(dom.name.c_str() + 4));
    j.key("coding").text(v.mpeg2 ? "mpeg2" : "mpeg1");
    j.key("standard").text(v.pal ? "pal" : "ntsc");
    j.key("aspect").text(v.wide ? "16:9" : "4:3");
    j.key("width").number(v.width());
    j.key("height").number(v.height());
    j.key("display_modes").texts(display_modes(v));
    j.key("film").boolean(v.film);
    j.key("letterboxed").boolean(v.letterboxed);
    j.close_object();
  }
  j.close_array();
  const DiscTitle* longest = nullptr;
  for (const DiscTitle& t : d.titles)
    if (!longest || t.length_ms > longest->length_ms) longest = &t;
  j.key("titles").open_array();
  for (const DiscTitle& t : d.titles) title_json(t, &t == longest, j);
  j.close_array();
  j.key("menus").open_array();
  for (const DiscMenus& m : d.menus) {
    j.open_object();
    j.key("domain").text(m.domain);
    j.key("menus").open_array();
    for (const DiscMenu& menu : m.menus) {
      j.open_object();
      j.key("language_unit").number(menu.language_unit);
      j.key("language").text(menu.language);
      j.key("pgc").number(menu.pgc);
      j.key("entry").boolean(menu.entry);
      j.key("entry_type").text(menu.entry_type);
      j.key("length_ms").number(menu.length_ms);
      if (menu.buttons) j.key("buttons").number(*menu.buttons);
      j.close_object();
    }
    j.close_array();
    j.close_object();
  }
  j.close_array();
  j.key("problems").texts(d.problems);
  j.close_object();
  return j.take();
}

}  // namespace quillon
