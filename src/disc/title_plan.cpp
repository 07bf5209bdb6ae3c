#include "disc/title_plan.h"

#include <algorithm>
#include <array>

#include "disc/vob_scan.h"
#include "dvd/attributes.h"
#include "platform/bytes.h"
#include "platform/format.h"

namespace quillon {

namespace {

constexpr std::uint32_t kNoNextUnit = 0x7FFFFFFF;
// Interleaved units followed per cell at most: more than a cell of a disc can hold.
constexpr std::size_t kMostUnits = 1 << 20;
// How far past a part's end its audio is looked for: well over the half second
// or so a muxer puts audio behind the video of the same time.
constexpr std::uint64_t kAudioTailMs = 2000;

// The cells of the title's chain pgc, in the chain's order.
std::vector<std::size_t> chain_cells(const DiscTitle& t, int pgc) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < t.cells.size(); ++i)
    if (t.cells[i].pgc == pgc) out.push_back(i);
  return out;
}

// The title's cells of chapters first to last (1-based), in play order.
std::vector<std::size_t> chapter_cells(const DiscTitle& t, int first, int last) {
  std::vector<std::size_t> out;
  for (int k = first; k <= last; ++k) {
    const DiscChapter& ch = t.chapters[static_cast<std::size_t>(k - 1)];
    std::vector<std::size_t> cells = chain_cells(t, ch.pgc);
    int end = static_cast<int>(cells.size()) + 1;
    if (static_cast<std::size_t>(k) < t.chapters.size()) {
      const DiscChapter& next = t.chapters[static_cast<std::size_t>(k)];
      if (next.pgc == ch.pgc && next.start_cell > ch.start_cell) end = next.start_cell;
    }
    for (int c = ch.start_cell; c >= 1 && c < end && static_cast<std::size_t>(c) <= cells.size();
         ++c) {
      std::size_t i = cells[static_cast<std::size_t>(c - 1)];
      if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
    }
  }
  return out;
}

// Of each angle block, the cell of the angle asked for (its first where the
// block has fewer); the cells outside blocks as they are.
std::vector<std::size_t> angle_cells(const DiscTitle& t, const std::vector<std::size_t>& cells,
                                     int angle) {
  std::vector<std::size_t> out;
  std::size_t i = 0;
  while (i < cells.size()) {
    const DiscCell& c = t.cells[cells[i]];
    if (c.block_type != 1 || c.block_mode != 1) {
      out.push_back(cells[i++]);
      continue;
    }
    std::vector<std::size_t> block{cells[i++]};
    while (i < cells.size() && t.cells[cells[i]].block_type == 1 &&
           (t.cells[cells[i]].block_mode == 2 || t.cells[cells[i]].block_mode == 3)) {
      bool last = t.cells[cells[i]].block_mode == 3;
      block.push_back(cells[i++]);
      if (last) break;
    }
    std::size_t pick = static_cast<std::size_t>(angle - 1);
    out.push_back(block[pick < block.size() ? pick : 0]);
  }
  return out;
}

// The sectors of an interleaved cell that belong to its angle: from each
// unit's navigation pack, the unit's end and the start of the angle's next
// unit (the DSI's seamless playback fields). A unit whose pack gives no such
// pointers ends the following and the rest of the cell is read as it is.
std::vector<std::pair<std::uint64_t, std::uint64_t>> interleaved_units(const VobSpace& vobs,
                                                                       const DiscCell& c) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> out;  // first sector, count
  std::uint64_t at = c.first_sector;
  std::array<std::uint8_t, 2048> nav{};
  while (at <= c.last_sector && out.size() < kMostUnits) {
    ByteReader r(nav);
    bool ok = vobs.read_sector(at, nav) && r.u32_at(14) == 0x000001BB &&
              r.u32_at(0x400) == 0x000001BF && r.u8_at(0x406) == 0x01;
    // DSI data begins at 0x407: its general part is 32 bytes, then the
    // category (2), the unit's end address (4) and the next unit's start (4).
    std::uint32_t end = ok ? r.u32_at(0x407 + 32 + 2) : 0;
    std::uint32_t next = ok ? r.u32_at(0x407 + 32 + 6) : 0;
    if (!ok || end == 0) {
      out.emplace_back(at, c.last_sector - at + 1);
      break;
    }
    std::uint64_t last = std::min<std::uint64_t>(at + end, c.last_sector);
    out.emplace_back(at, last - at + 1);
    if (next == 0 || next == kNoNextUnit || next <= end) break;
    at += next;
  }
  return out;
}

// A cell begins with its first navigation pack, which names the cell. Another
// pack there means the VOB files are not those of the IFO (a part of another
// title set, a part cut short so the next one moved): reading on would write
// other pictures under the title's name. A sector that is no pack at all (zero
// bytes where a rip could not read, or a file of another kind) is left to the
// scan, which says what it is. Empty when every cell is in place.
std::string misplaced_cell(const VobSpace& vobs, const DiscTitle& t,
                           const std::vector<PlannedCell>& cells) {
  std::array<std::uint8_t, 2048> s{};
  for (const PlannedCell& pc : cells) {
    const DiscCell& c = pc.cell;
    if (c.last_sector < c.first_sector || c.first_sector >= vobs.sectors()) continue;
    if (!vobs.read_sector(c.first_sector, s)) continue;  // the scan reports a read that fails
    if (ByteReader(s).u32_at(0) != 0x000001BA) continue;
    std::optional<NavPack> nav = read_nav_pack(s, c.first_sector);
    if (nav && nav->vob_id == c.vob_id && nav->cell_id == c.cell_id) continue;
    std::vector<VobSpace::Run> at = vobs.runs(c.first_sector, 1);
    std::string file = at.empty() ? std::string("the VOB files")
                                  : format("VTS_%02d_%zu.VOB", t.title_set, at.front().part + 1);
    return format(
        "the VOB files do not hold title %d where the IFO of title set %d places it: cell %d "
        "(VOB %d cell %d) begins at sector %u, in %s, which holds %s; nothing is extracted "
        "(quillon check says more)",
        t.number, t.title_set, c.number, c.vob_id, c.cell_id, c.first_sector, file.c_str(),
        nav ? format("the navigation pack of VOB %d cell %d", nav->vob_id, nav->cell_id).c_str()
            : "no navigation pack");
  }
  return {};
}

bool within(const VobSpace& vobs, const DiscCell& c) {
  return c.last_sector < c.first_sector || c.last_sector < vobs.sectors();
}

// Cells the files end before would make outputs that stop short under a
// finished file's name: said with the chapters from the first asked for that
// the files do hold. Empty when every cell lies in the files.
std::string cells_beyond(const VobSpace& vobs, const DiscTitle& t,
                         const std::vector<PlannedCell>& cells, int first, int last, int angle) {
  auto out = std::find_if(cells.begin(), cells.end(),
                          [&](const PlannedCell& pc) { return !within(vobs, pc.cell); });
  if (out == cells.end()) return {};
  int held = first - 1;
  while (held < last) {
    std::vector<std::size_t> next = angle_cells(t, chapter_cells(t, held + 1, held + 1), angle);
    if (!std::all_of(next.begin(), next.end(),
                     [&](std::size_t i) { return within(vobs, t.cells[i]); }))
      break;
    ++held;
  }
  std::string files = format("VTS_%02d_1.VOB", t.title_set);
  if (vobs.parts() > 1) files += format(" to VTS_%02d_%zu.VOB", t.title_set, vobs.parts());
  if (!vobs.unopened.empty()) files += "; " + vobs.unopened + " can not be opened";
  std::string msg = format(
      "title %d does not lie whole in the VOB files of title set %d: they hold %llu sectors (%s), "
      "cell %d ends at sector %u; nothing is extracted",
      t.number, t.title_set, static_cast<unsigned long long>(vobs.sectors()), files.c_str(),
      out->cell.number, out->cell.last_sector);
  if (held >= first) msg += format("; --chapters %d-%d takes the chapters they hold", first, held);
  return msg;
}

}  // namespace

VobSpace title_vob_space(const DiscFiles& files, int title_set) {
  VobSpace v;
  for (int part = 1; part <= 9; ++part) {
    std::string name = format("VTS_%02d_%d.VOB", title_set, part);
    auto vob = files.open(name);
    if (!vob) {
      if (files.has(name)) v.unopened = name;
      break;
    }
    v.add(std::move(vob));
  }
  return v;
}

std::optional<TitlePlan> plan_title(const DiscModel& m, const TitleChoice& choice,
                                    const VobSpace& vobs, std::string& error) {
  if (choice.title < 1 || static_cast<std::size_t>(choice.title) > m.titles.size()) {
    error = format("there is no title %d: the disc has %zu title%s", choice.title, m.titles.size(),
                   m.titles.size() == 1 ? "" : "s");
    return std::nullopt;
  }
  const DiscTitle& t = m.titles[static_cast<std::size_t>(choice.title - 1)];
  if (t.cells.empty() || t.chapters.empty()) {
    error = format("title %d has no cells to read (see quillon disc for its problems)", t.number);
    return std::nullopt;
  }
  int chapters = static_cast<int>(t.chapters.size());
  int first = choice.first_chapter == 0 ? 1 : choice.first_chapter;
  int last = choice.last_chapter == 0 ? chapters : choice.last_chapter;
  if (first < 1 || last > chapters || first > last) {
    error = format("title %d has chapters 1-%d, not %d-%d", t.number, chapters, first, last);
    return std::nullopt;
  }
  int angles = std::max(1, t.angles);
  if (choice.angle < 1 || choice.angle > angles) {
    error = format("title %d has %d angle%s, not angle %d", t.number, angles,
                   angles == 1 ? "" : "s", choice.angle);
    return std::nullopt;
  }
  if (vobs.empty()) {
    error = format("the VOB files of title set %d are missing", t.title_set);
    return std::nullopt;
  }
  TitlePlan plan;
  plan.title = t.number;
  plan.title_set = t.title_set;
  plan.angle = choice.angle;
  plan.first_chapter = first;
  plan.last_chapter = last;
  std::uint64_t start = 0;
  for (std::size_t i : angle_cells(t, chapter_cells(t, first, last), choice.angle)) {
    const DiscCell& c = t.cells[i];
    PlannedCell pc{c, start};
    std::size_t index = plan.cells.size();
    plan.cells.push_back(pc);
    start += c.length_ms;
    if (c.last_sector < c.first_sector) continue;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> units;
    if (c.block_type == 1 && c.interleaved)
      units = interleaved_units(vobs, c);
    else
      units.emplace_back(c.first_sector, std::uint64_t{c.last_sector} - c.first_sector + 1);
    for (const auto& [from, count] : units)
      for (const VobSpace::Run& r : vobs.runs(from, count))
        plan.runs.push_back(PlannedRun{index, r.part, r.offset, r.length});
  }
  plan.length_ms = start;
  if (!plan.cells.empty()) {
    const DiscCell& end = plan.cells.back().cell;
    std::vector<std::size_t> chain = chain_cells(t, end.pgc);
    auto at = std::find_if(chain.begin(), chain.end(),
                           [&](std::size_t i) { return t.cells[i].number == end.number; });
    std::uint64_t tail_ms = 0;
    // An angle block or time stamps that start again end the tail: their
    // sectors are not the part's time going on.
    for (++at; at < chain.end() && tail_ms < kAudioTailMs; ++at) {
      const DiscCell& c = t.cells[*at];
      if (!c.seamless || c.stc_discontinuity || c.block_type == 1 || c.last_sector < c.first_sector)
        break;
      for (const VobSpace::Run& r :
           vobs.runs(c.first_sector, std::uint64_t{c.last_sector} - c.first_sector + 1))
        plan.audio_tail.push_back(PlannedRun{plan.cells.size(), r.part, r.offset, r.length});
      tail_ms += c.length_ms;
    }
  }
  error = misplaced_cell(vobs, t, plan.cells);
  if (error.empty()) error = cells_beyond(vobs, t, plan.cells, first, last, choice.angle);
  if (!error.empty()) return std::nullopt;
  std::uint64_t base = t.chapters[static_cast<std::size_t>(first - 1)].start_ms;
  for (int k = first; k <= last; ++k) {
    DiscChapter ch = t.chapters[static_cast<std::size_t>(k - 1)];
    ch.start_ms -= base;
    plan.chapters.push_back(ch);
  }
  return plan;
}

std::string chapters_text(const TitlePlan& plan) {
  std::string out;
  for (std::size_t i = 0; i < plan.chapters.size(); ++i) {
    out +=
        format("CHAPTER%02zu=%s\n", i + 1, format_clock(plan.chapters[i].start_ms, 2, '.').c_str());
    out += format("CHAPTER%02zuNAME=Chapter %02d\n", i + 1, plan.chapters[i].number);
  }
  return out;
}

std::string chapters_xml(const TitlePlan& plan) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE Chapters SYSTEM \"matroskachapters.dtd\">\n"
      "<Chapters>\n"
      "  <EditionEntry>\n";
  for (const DiscChapter& ch : plan.chapters) {
    out += "    <ChapterAtom>\n";
    out += format("      <ChapterTimeStart>%s000000</ChapterTimeStart>\n",
                  format_clock(ch.start_ms, 2, '.').c_str());
    out += "      <ChapterDisplay>\n";
    out += format("        <ChapterString>Chapter %02d</ChapterString>\n", ch.number);
    out += "        <ChapterLanguage>eng</ChapterLanguage>\n";
    out += "      </ChapterDisplay>\n";
    out += "    </ChapterAtom>\n";
  }
  out += "  </EditionEntry>\n</Chapters>\n";
  return out;
}

}  // namespace quillon
