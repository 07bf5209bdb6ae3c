#include "disc/disc_view.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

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

std::string disc_json(const DiscModel& d) {
  // Ordered, so the document reads in the order of the overview.
  using json = nlohmann::ordered_json;
  json titles = json::array();
  const DiscTitle* longest = nullptr;
  for (const DiscTitle& t : d.titles)
    if (!longest || t.length_ms > longest->length_ms) longest = &t;
  for (const DiscTitle& t : d.titles) {
    json chapters = json::array(), cells = json::array(), audio = json::array(),
         subs = json::array(), palette = json::array();
    for (const DiscChapter& c : t.chapters)
      chapters.push_back({{"number", c.number},
                          {"pgc", c.pgc},
                          {"program", c.program},
                          {"start_cell", c.start_cell},
                          {"length_ms", c.length_ms},
                          {"start_ms", c.start_ms}});
    for (const DiscCell& c : t.cells)
      cells.push_back({{"number", c.number},
                       {"pgc", c.pgc},
                       {"length_ms", c.length_ms},
                       {"first_sector", c.first_sector},
                       {"last_sector", c.last_sector},
                       {"vob_id", c.vob_id},
                       {"cell_id", c.cell_id},
                       {"seamless", c.seamless},
                       {"interleaved", c.interleaved},
                       {"angle", c.angle ? json(c.angle) : json(nullptr)}});
    for (const DiscAudio& a : t.audio)
      audio.push_back({{"number", a.number},
                       {"stream_id", a.stream_id ? json(*a.stream_id) : json(nullptr)},
                       {"stream_id_hex", a.stream_id ? json(hex_id(*a.stream_id)) : json(nullptr)},
                       {"format", audio_format_name(a.attributes.format)},
                       {"channels", a.attributes.channels},
                       {"sample_rate", a.attributes.sample_rate},
                       {"bits", a.attributes.bits},
                       {"language", a.attributes.language},
                       {"extension", audio_extension_name(a.attributes.extension)},
                       {"available", a.available}});
    for (const DiscSubpicture& sp : t.subpictures) {
      json ids = sp.available ? json::object() : json(nullptr), hex = ids;
      for (const auto& [mode, id] : sp.stream_ids) {
        ids[mode] = id;
        hex[mode] = hex_id(id);
      }
      subs.push_back({{"number", sp.number},
                      {"stream_ids", ids},
                      {"stream_ids_hex", hex},
                      {"language", sp.attributes.language},
                      {"extension", subpicture_extension_name(sp.attributes.extension)},
                      {"available", sp.available}});
    }
    for (std::uint32_t p : t.palette) palette.push_back(palette_entry(p));
    titles.push_back({{"number", t.number},
                      {"title_set", t.title_set},
                      {"title_in_set", t.title_in_set},
                      {"pgc", t.pgc ? json(t.pgc) : json(nullptr)},
                      {"pgcs", t.pgcs},
                      {"angles", t.angles},
                      {"playback_type", t.playback_type},
                      {"length_ms", t.length_ms},
                      {"longest", &t == longest},
                      {"size_bytes", title_bytes(t)},
                      {"fps", t.fps},
                      {"chapters", chapters},
                      {"cells", cells},
                      {"audio", audio},
                      {"subpictures", subs},
                      {"palette", palette}});
  }
  json menus = json::array();
  for (const DiscMenus& m : d.menus) {
    json list = json::array();
    for (const DiscMenu& menu : m.menus) {
      json j = {{"language_unit", menu.language_unit},
                {"language", menu.language},
                {"pgc", menu.pgc},
                {"entry", menu.entry},
                {"entry_type", menu.entry_type},
                {"length_ms", menu.length_ms}};
      if (menu.buttons) j["buttons"] = *menu.buttons;
      list.push_back(j);
    }
    menus.push_back({{"domain", m.domain}, {"menus", list}});
  }
  json video = json::array();
  for (const DiscDomain& dom : d.domains) {
    if (!dom.titles) continue;
    const VideoAttributes& v = dom.video;
    video.push_back({{"title_set", std::atoi(dom.name.c_str() + 4)},
                     {"coding", v.mpeg2 ? "mpeg2" : "mpeg1"},
                     {"standard", v.pal ? "pal" : "ntsc"},
                     {"aspect", v.wide ? "16:9" : "4:3"},
                     {"width", v.width()},
                     {"height", v.height()},
                     {"display_modes", display_modes(v)},
                     {"film", v.film},
                     {"letterboxed", v.letterboxed}});
  }
  json doc = {{"folder", d.folder},         {"video_manager", d.vmg_read},
              {"provider", d.provider},     {"vmg_category", d.vmg_category},
              {"regions", d.regions},       {"title_sets", d.title_sets},
              {"first_play", d.first_play}, {"video", video},
              {"titles", titles},           {"menus", menus},
              {"problems", d.problems}};
  // Replacement keeps a provider name with stray bytes from ending the document.
  return doc.dump(2, ' ', false, json::error_handler_t::replace);
}

}  // namespace quillon
