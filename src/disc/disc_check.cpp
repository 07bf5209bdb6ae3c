#include "disc/disc_check.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "disc/vob_scan.h"
#include "platform/format.h"
#include "platform/shell.h"
#include "stream/pes_packet.h"

namespace quillon {

namespace {

// At most this many lines for one kind of disagreement, then one line for the rest.
constexpr int kProblemLinesPerCheck = 20;

class ProblemList {
 public:
  ProblemList(std::vector<std::string>& out, std::string what)
      : out_(out), what_(std::move(what)) {}
  ~ProblemList() {
    if (count_ > kProblemLinesPerCheck)
      out_.push_back(
          format("%s: %d more like these", what_.c_str(), count_ - kProblemLinesPerCheck));
  }
  // line() gives the text; it is only made for the lines that are kept, as a hostile
  // disc can have tens of thousands of the same disagreement.
  template <class Line>
  void add(const Line& line) {
    if (++count_ <= kProblemLinesPerCheck) out_.push_back(line());
  }

 private:
  std::vector<std::string>& out_;
  std::string what_;
  int count_ = 0;
};

using ull = unsigned long long;

// A BCD playback time in frames of its own rate, and the rate bits.
struct Frames {
  std::uint64_t frames = 0;
  unsigned rate = 0;
};
Frames frames_of(std::uint32_t bcd) {
  auto two = [](std::uint32_t v) { return ((v >> 4) & 0xF) * 10 + (v & 0xF); };
  unsigned rate = (bcd >> 6) & 3;
  std::uint64_t fps = rate == 1 ? 25 : 30;
  std::uint64_t seconds = two(bcd >> 24) * 3600 + two(bcd >> 16) * 60 + two(bcd >> 8);
  return {seconds * fps + two(bcd & 0x3F), rate};
}

// "PGC 2", "language unit 1 PGC 2": made only for a line that is shown.
std::string chain_name(const DiscChain& c) {
  return c.language_unit ? format("language unit %d PGC %d", c.language_unit, c.number)
                         : format("PGC %d", c.number);
}

std::string space_name(const DiscDomain& d) {
  if (d.vob_files.empty()) return d.missing_vob;
  return d.vob_files.front() + (d.titles ? "..." : "");
}

// The tables of a domain against each other: no VOB needed.
void check_tables(const DiscDomain& d, std::vector<std::string>& problems) {
  const char* where = d.name.c_str();
  {
    ProblemList list(problems, d.name + " chains");
    for (const DiscChain& c : d.chains) {
      if (!c.cells().empty()) {
        Frames total = frames_of(c.playback_time());
        std::uint64_t sum = 0;
        for (std::uint32_t t : c.cell_times()) sum += frames_of(t).frames;
        if (sum != total.frames)
          list.add([&] {
            return format("%s %s: the cells play %llu frames, the chain's playback time %llu",
                          where, chain_name(c).c_str(), static_cast<ull>(sum),
                          static_cast<ull>(total.frames));
          });
      }
      int last = 0;
      for (std::size_t p = 0; p < c.program_cells().size(); ++p) {
        int cell = c.program_cells()[p];
        if (cell < 1 || static_cast<std::size_t>(cell) > c.cells().size() || cell <= last)
          list.add([&] {
            return format("%s %s program %zu: entry cell %d, the chain has %zu cells%s", where,
                          chain_name(c).c_str(), p + 1, cell, c.cells().size(),
                          cell <= last && last
                              ? format(" and program %zu starts at cell %d", p, last).c_str()
                              : "");
          });
        last = std::max(last, cell);
      }
      if (!c.program_cells().empty() && c.program_cells().front() != 1)
        list.add([&] {
          return format("%s %s: program 1 starts at cell %d, not at cell 1", where,
                        chain_name(c).c_str(), c.program_cells().front());
        });
    }
  }
  if (!d.has_cell_addresses) return;
  ProblemList list(problems, d.name + " cell address table");
  // The first and last entry of each cell, found once: thousands of cells each
  // searching thousands of entries would take most of the check. Each entry as one
  // number, its (VOB id, cell id) above its place in the table (the ids are the IFO's
  // 16 and 8 bits), sorted: a cell's run starts with its first entry and ends with its last.
  constexpr int kPlaceBits = 40;
  auto key = [](int vob_id, int cell_id) {
    return (std::uint64_t{static_cast<std::uint16_t>(vob_id)} << 8 |
            static_cast<std::uint8_t>(cell_id))
           << kPlaceBits;
  };
  const std::vector<DiscCellAddress>& table = d.cell_addresses;
  std::vector<std::uint64_t> entries;
  entries.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i)
    entries.push_back(key(table[i].vob_id, table[i].cell_id) | i);
  std::sort(entries.begin(), entries.end());
  constexpr std::uint64_t kPlace = (std::uint64_t{1} << kPlaceBits) - 1;
  // Chains that share a record, one after the other, find its cells once.
  const DiscChainRecord* found_for = nullptr;
  std::vector<std::pair<const DiscCellAddress*, const DiscCellAddress*>> found;
  for (const DiscChain& c : d.chains) {
    if (c.record.get() != found_for) {
      found_for = c.record.get();
      found.clear();
      for (const DiscCell& cell : c.cells()) {
        const std::uint64_t k = key(cell.vob_id, cell.cell_id);
        auto from = std::lower_bound(entries.begin(), entries.end(), k);
        auto to = std::upper_bound(from, entries.end(), k | kPlace);
        if (from == to)
          found.emplace_back(nullptr, nullptr);
        else
          found.emplace_back(&table[*from & kPlace], &table[*std::prev(to) & kPlace]);
      }
    }
    for (std::size_t n = 0; n < c.cells().size(); ++n) {
      const DiscCell& cell = c.cells()[n];
      const DiscCellAddress* first = found[n].first;
      const DiscCellAddress* last = found[n].second;
      if (!first) {
        list.add([&] {
          return format("%s %s cell %d: VOB %d cell %d is not in the cell address table", where,
                        chain_name(c).c_str(), cell.number, cell.vob_id, cell.cell_id);
        });
        continue;
      }
      if (first->first_sector != cell.first_sector || last->last_sector != cell.last_sector)
        list.add([&] {
          return format(
              "%s %s cell %d: sectors %u-%u, the cell address table gives VOB %d cell "
              "%d sectors %u-%u",
              where, chain_name(c).c_str(), cell.number, cell.first_sector, cell.last_sector,
              cell.vob_id, cell.cell_id, first->first_sector, last->last_sector);
        });
    }
  }
}

std::size_t vobus_of(const DiscDomain& d) {
  return d.vobu_map.size();
}

std::size_t cells_of(const DiscDomain& d) {
  std::size_t n = 0;
  for (const DiscChain& c : d.chains) n += c.cells().size();
  return n;
}

// The cell address entry a sector lies in, from the table or else the chains' cells.
struct Range {
  std::uint32_t first, last;
  int vob_id, cell_id;
};
std::vector<Range> cell_ranges(const DiscDomain& d) {
  std::vector<Range> r;
  if (!d.cell_addresses.empty()) {
    r.reserve(d.cell_addresses.size());
    for (const DiscCellAddress& a : d.cell_addresses)
      r.push_back({a.first_sector, a.last_sector, a.vob_id, a.cell_id});
  } else {
    for (const DiscChain& c : d.chains)
      for (const DiscCell& cell : c.cells())
        if (!cell.interleaved)
          r.push_back({cell.first_sector, cell.last_sector, cell.vob_id, cell.cell_id});
  }
  // Sorted as one number each, the first sector above the entry's place, compared by
  // the first sector alone: the same comparisons as sorting the entries themselves,
  // so entries that start together keep the order they always had, for a fraction
  // of the moves (a hostile table has thousands of entries).
  std::vector<std::uint64_t> order;
  order.reserve(r.size());
  for (std::size_t i = 0; i < r.size(); ++i) order.push_back(std::uint64_t{r[i].first} << 32 | i);
  std::sort(order.begin(), order.end(),
            [](std::uint64_t a, std::uint64_t b) { return a >> 32 < b >> 32; });
  std::vector<Range> sorted;
  sorted.reserve(r.size());
  for (std::uint64_t o : order) sorted.push_back(r[o & 0xFFFFFFFFu]);
  return sorted;
}
const Range* range_at(const std::vector<Range>& r, std::uint32_t sector) {
  auto it = std::upper_bound(r.begin(), r.end(), sector,
                             [](std::uint32_t s, const Range& x) { return s < x.first; });
  if (it == r.begin()) return nullptr;
  --it;
  return sector <= it->last ? &*it : nullptr;
}

// Sectors relative to a sector space that may lie outside it.
bool pointer_target(std::uint32_t from, std::uint32_t pointer, bool forward, std::uint64_t& to) {
  std::uint32_t offset = pointer & 0x3FFFFFFF;
  if (offset == 0x3FFFFFFF || offset == 0) return false;
  if (!forward && offset > from) {
    to = ~std::uint64_t{0};
    return true;
  }
  to = forward ? std::uint64_t{from} + offset : from - offset;
  return true;
}

// sectors: what the IFO gives the VOB files; a VOBU at the end of those is
// followed by nothing a player reads, whatever the files hold after it.
void check_navigation(const DiscDomain& d, const VobScan& scan, bool cut, std::uint64_t sectors,
                      std::vector<std::string>& problems) {
  const char* where = d.name.c_str();
  if (scan.navs.empty()) return;
  std::vector<Range> ranges = cell_ranges(d);
  ProblemList list(problems, d.name + " navigation packs");
  for (const NavPack& n : scan.navs) {
    if (n.own_sector != n.sector)
      list.add([&] {
        return format("%s VOBU at sector %u: its navigation pack gives sector %u", where, n.sector,
                      n.own_sector);
      });
    std::uint64_t end = std::uint64_t{n.sector} + n.vobu_end;
    if (end >= scan.sectors && !cut)
      list.add([&] {
        return format(
            "%s VOBU at sector %u: it ends at sector %llu, past the VOB files (%llu "
            "sectors)",
            where, n.sector, static_cast<ull>(end), static_cast<ull>(scan.sectors));
      });
    else if (end + 1 < std::min(scan.sectors, sectors) && !scan.nav[end + 1])
      list.add([&] {
        return format(
            "%s VOBU at sector %u: it ends at sector %llu, and no navigation pack "
            "follows",
            where, n.sector, static_cast<ull>(end));
      });
    std::uint64_t to = 0;
    if (pointer_target(n.sector, n.next_vobu, true, to) &&
        (to >= scan.sectors ? !cut : !scan.nav[to]))
      list.add([&] {
        return format(
            "%s VOBU at sector %u: the next VOBU pointer names sector %llu, not a "
            "navigation pack",
            where, n.sector, static_cast<ull>(to));
      });
    if (pointer_target(n.sector, n.prev_vobu, false, to) &&
        (to >= scan.sectors ? !cut : !scan.nav[to]))
      list.add([&] {
        return format(
            "%s VOBU at sector %u: the previous VOBU pointer names sector %lld, not a "
            "navigation pack",
            where, n.sector, to == ~std::uint64_t{0} ? -1LL : static_cast<long long>(to));
      });
    const Range* r = range_at(ranges, n.sector);
    if (r && (r->vob_id != n.vob_id || r->cell_id != n.cell_id))
      list.add([&] {
        return format(
            "%s VOBU at sector %u: its navigation pack says VOB %d cell %d, it lies in "
            "VOB %d cell %d",
            where, n.sector, n.vob_id, n.cell_id, r->vob_id, r->cell_id);
      });
  }
}

void check_cells(const DiscDomain& d, const VobScan& scan, std::vector<std::string>& problems) {
  const char* where = d.name.c_str();
  ProblemList list(problems, d.name + " cells");
  for (const DiscChain& c : d.chains)
    for (const DiscCell& cell : c.cells()) {
      if (cell.first_sector > cell.last_sector || cell.last_vobu_sector < cell.first_sector ||
          cell.last_vobu_sector > cell.last_sector) {
        list.add([&] {
          return format(
              "%s %s cell %d: first sector %u, last VOBU %u, last sector %u are out of "
              "order",
              where, chain_name(c).c_str(), cell.number, cell.first_sector, cell.last_vobu_sector,
              cell.last_sector);
        });
        continue;
      }
      if (cell.last_sector >= scan.sectors) continue;  // said once with the VOB's size
      if (!scan.nav[cell.first_sector])
        list.add([&] {
          return format("%s %s cell %d: first VOBU sector %u is not a navigation pack", where,
                        chain_name(c).c_str(), cell.number, cell.first_sector);
        });
      const NavPack* last = scan.nav_at(cell.last_vobu_sector);
      if (!last)
        list.add([&] {
          return format("%s %s cell %d: last VOBU sector %u is not a navigation pack", where,
                        chain_name(c).c_str(), cell.number, cell.last_vobu_sector);
        });
      else if (!cell.interleaved &&
               std::uint64_t{last->sector} + last->vobu_end != cell.last_sector)
        list.add([&] {
          return format("%s %s cell %d: ends at sector %u, its last VOBU at %llu", where,
                        chain_name(c).c_str(), cell.number, cell.last_sector,
                        static_cast<ull>(std::uint64_t{last->sector} + last->vobu_end));
        });
    }
}

void check_maps(const DiscDomain& d, const VobScan& scan, std::vector<std::string>& problems) {
  const char* where = d.name.c_str();
  {
    ProblemList list(problems, d.name + " VOBU address map");
    for (std::size_t n = 0; n < d.vobu_map.size(); ++n) {
      std::uint32_t sector = d.vobu_map[n];
      if (sector > 0x7FFFFFFF)
        list.add(
            [&] { return format("%s VOBU %zu: sector %u is out of range", where, n + 1, sector); });
      else if (sector >= scan.sectors)
        continue;  // said once with the VOB's size
      else if (!scan.nav[sector])
        list.add([&] {
          return format("%s VOBU %zu: sector %u is not a navigation pack", where, n + 1, sector);
        });
      else if (n > 0 && sector <= d.vobu_map[n - 1])
        list.add([&] {
          return format("%s VOBU %zu: sector %u does not follow VOBU %zu at %u", where, n + 1,
                        sector, n, d.vobu_map[n - 1]);
        });
    }
    if (d.has_vobu_map) {
      // Sorted in one piece: a set would take an allocation for each of thousands of entries.
      std::vector<std::uint32_t> listed(d.vobu_map);
      std::sort(listed.begin(), listed.end());
      std::size_t unlisted = 0;
      std::uint32_t first = 0;
      for (const NavPack& n : scan.navs)
        if (!std::binary_search(listed.begin(), listed.end(), n.sector) && unlisted++ == 0)
          first = n.sector;
      if (unlisted)
        list.add([&] {
          return format(
              "%s VOBU address map: %zu VOBU(s) of the VOB files are not in it, the "
              "first at sector %u",
              where, unlisted, first);
        });
    }
  }
  ProblemList list(problems, d.name + " time map");
  for (std::size_t i = 0; i < d.time_maps.size() && i < d.chains.size(); ++i)
    for (std::size_t j = 0; j < d.time_maps[i].size(); ++j) {
      std::uint32_t sector = d.time_maps[i][j];
      bool inside = false;
      for (const DiscCell& c : d.chains[i].cells())
        inside = inside || (sector >= c.first_sector && sector <= c.last_sector);
      if (!inside)
        list.add([&] {
          return format("%s time map %zu entry %zu: sector %u lies in no cell of PGC %zu", where,
                        i + 1, j + 1, sector, i + 1);
        });
      else if (sector < scan.sectors && !scan.nav[sector])
        list.add([&] {
          return format("%s time map %zu entry %zu: sector %u is not the start of a VOBU", where,
                        i + 1, j + 1, sector);
        });
    }
}

// The highest rate DVD-Video allows a stream of the format; 0 where the frame
// header gives none to hold against it. MPEG-2's extension rides on a base
// stream held to MPEG-1's limit.
int most_kbit_per_second(AudioFormat f) {
  switch (f) {
    case AudioFormat::ac3:
      return 448;
    case AudioFormat::dts:
      return 1536;
    case AudioFormat::mpeg1:
    case AudioFormat::mpeg2:
      return 384;
    default:
      return 0;
  }
}

int audio_base(AudioFormat f) {
  return audio_stream_base(f);
}

// The streams each title chain names against those in the packs of its cells'
// VOBs, and the IFO's attributes against the streams' own headers.
void check_streams(const DiscDomain& d, const VobScan& scan, std::vector<std::string>& problems) {
  const char* where = d.name.c_str();
  ProblemList list(problems, d.name + " streams");
  for (const DiscChain& c : d.chains) {
    if (c.cells().empty()) continue;
    std::array<bool, 256> present{};
    std::map<int, StreamHeader> headers;
    for (const DiscCell& cell : c.cells()) {
      auto it = scan.vobs.find(cell.vob_id);
      if (it == scan.vobs.end()) continue;
      for (std::size_t i = 0; i < 256; ++i) present[i] = present[i] || it->second.present[i];
      for (const auto& [id, h] : it->second.headers) headers.emplace(id, h);
    }
    std::array<bool, 256> named{};
    for (std::size_t n = 0; n < d.audio.size() && n < c.audio_control().size(); ++n) {
      AudioControl ctl = decode_audio_control(c.audio_control()[n]);
      if (!ctl.available) continue;
      const AudioAttributes& at = d.audio[n];
      int id = audio_base(at.format) + ctl.stream;
      if (audio_base(at.format) == 0) continue;
      named[static_cast<std::size_t>(id)] = true;
      if (!present[static_cast<std::size_t>(id)]) {
        list.add([&] {
          return format("%s %s audio %zu: stream 0x%02x is not in the VOB", where,
                        chain_name(c).c_str(), n + 1, id);
        });
        continue;
      }
      auto h = headers.find(id);
      if (h == headers.end()) continue;
      const StreamHeader& s = h->second;
      std::string what;
      if (s.sample_rate && s.sample_rate != at.sample_rate)
        what += format(", sample rate %d Hz against %d", at.sample_rate, s.sample_rate);
      // An MPEG-2 stream of more than two channels codes the others in an
      // extension its frame header does not count.
      if (s.channels && (at.format != AudioFormat::mpeg2 || at.channels <= 2) &&
          s.channels != at.channels)
        what += format(", %d channel%s against %d", at.channels, at.channels == 1 ? "" : "s",
                       s.channels);
      if (s.bits && at.format == AudioFormat::lpcm && s.bits != at.bits)
        what += format(", %d bit against %d", at.bits, s.bits);
      if (!what.empty())
        list.add([&] {
          return format("%s %s audio %zu (stream 0x%02x): the IFO gives%s in the stream", where,
                        chain_name(c).c_str(), n + 1, id, what.c_str() + 1);
        });
      if (int most = most_kbit_per_second(at.format); most && s.bit_rate > most)
        list.add([&] {
          return format(
              "%s %s audio %zu (stream 0x%02x): %d kbit/s, more than the %d DVD-Video "
              "allows %s",
              where, chain_name(c).c_str(), n + 1, id, s.bit_rate, most,
              audio_format_name(at.format));
        });
    }
    for (std::size_t n = 0; n < d.subpictures.size() && n < c.subpicture_control().size(); ++n) {
      SubpictureControl ctl = decode_subpicture_control(c.subpicture_control()[n]);
      if (!ctl.available) continue;
      std::vector<int> ids;
      if (!d.video.wide)
        ids = {ctl.four_three};
      else {
        ids = {ctl.wide};
        if (d.video.letterbox) ids.push_back(ctl.letterbox);
        if (d.video.pan_scan) ids.push_back(ctl.pan_scan);
      }
      for (int s : ids) named[static_cast<std::size_t>(0x20 + s)] = true;
      // A stream of several display modes is present when any of its ids is.
      bool any = std::any_of(ids.begin(), ids.end(),
                             [&](int s) { return present[static_cast<std::size_t>(0x20 + s)]; });
      if (!any)
        list.add([&] {
          return format("%s %s sub-picture %zu: stream 0x%02x is not in the VOB", where,
                        chain_name(c).c_str(), n + 1, 0x20 + ids.front());
        });
    }
    for (int id = 0x20; id <= 0xC7; ++id) {
      bool audio = (id >= 0x80 && id <= 0xA7) || id >= 0xC0;
      if ((id > 0x3F && !audio) || !present[static_cast<std::size_t>(id)] ||
          named[static_cast<std::size_t>(id)])
        continue;
      list.add([&] {
        return format("%s %s: stream 0x%02x is in the VOB, but no %s stream of the chain names it",
                      where, chain_name(c).c_str(), id, id <= 0x3F ? "sub-picture" : "audio");
      });
    }
    auto v = headers.find(0xE0);
    if (v != headers.end() && d.titles) {
      const StreamHeader& s = v->second;
      std::string what;
      if (s.width != d.video.width() || s.height != d.video.height())
        what +=
            format(", %dx%d against %dx%d", d.video.width(), d.video.height(), s.width, s.height);
      int aspect = d.video.wide ? 3 : 2;
      if (s.aspect != aspect)
        what += format(", aspect %s against code %d", d.video.wide ? "16:9" : "4:3", s.aspect);
      int rate = d.video.pal ? 3 : 4;
      if (s.frame_rate != rate)
        what += format(", %s frame rate against code %d", d.video.pal ? "25 fps" : "29.97 fps",
                       s.frame_rate);
      if (!what.empty())
        list.add([&] {
          return format("%s %s video: the IFO gives%s in the sequence header", where,
                        chain_name(c).c_str(), what.c_str() + 1);
        });
    }
  }
}

// The most buttons any navigation pack of a menu's cells offers.
std::optional<int> menu_buttons(const DiscChain& c, const VobScan& scan) {
  if (c.cells().empty()) return std::nullopt;
  int most = 0;
  for (const DiscCell& cell : c.cells()) {
    auto it = std::lower_bound(scan.navs.begin(), scan.navs.end(), cell.first_sector,
                               [](const NavPack& n, std::uint32_t s) { return n.sector < s; });
    for (; it != scan.navs.end() && it->sector <= cell.last_sector; ++it)
      most = std::max(most, it->buttons);
  }
  return most;
}

// What a management table's addresses leave for one domain's VOB files, once
// the layout check has said which address is wrong.
struct Expected {
  std::optional<std::uint64_t> sectors;  // in place of the domain's ifo_sectors
  bool said = false;                     // the table is at fault, and a line says so
};

std::optional<std::uint64_t> sectors_of(const DiscFiles& files, const std::string& name) {
  auto f = files.open(name);
  if (!f) return std::nullopt;
  return (f->bytes().length() + 2047) / 2048;
}

// The sectors a domain's cells take from its first: what whole VOB files hold.
std::optional<std::uint64_t> cells_end(const DiscDomain& d) {
  std::optional<std::uint64_t> end;
  auto take = [&](std::uint32_t last) {
    if (last <= 0x7FFFFFFF) end = std::max<std::uint64_t>(end.value_or(0), std::uint64_t{last} + 1);
  };
  // Chains that share a record, one after the other, end where the first does.
  const DiscChainRecord* taken = nullptr;
  for (const DiscChain& c : d.chains) {
    if (c.record.get() == taken) continue;
    taken = c.record.get();
    for (const DiscCell& cell : c.cells()) take(cell.last_sector);
  }
  for (const DiscCellAddress& a : d.cell_addresses) take(a.last_sector);
  return end;
}

const DiscDomain* domain_named(const DiscModel& disc, const std::string& name) {
  for (const DiscDomain& d : disc.domains)
    if (d.name == name) return &d;
  return nullptr;
}

// The management table's own addresses against the files they place one after
// the other: IFO, menu VOB, title VOBs, BUP. An address is found wrong where the
// VOB it bounds holds exactly its cells; otherwise the VOB is taken to be cut or
// padded, and the domain's size line says so.
void check_layout(const DiscFiles& files, const DiscModel& disc, const DiscLayout& l,
                  std::map<std::string, Expected>& expected, std::vector<std::string>& problems) {
  const bool vmg = l.title_domain.empty();
  // Where the backup stands in, the addresses are its own and are judged by its size: the
  // damaged IFO has been said, once, by the lines that the backup is used.
  const std::string ifo = l.stem + (l.from_backup ? ".BUP" : ".IFO");
  const char* where = ifo.c_str();
  const char* info_field = vmg ? "vmgi_ea" : "vtsi_ea";
  const char* end_field = vmg ? "vmg_ea" : "vts_ea";
  const char* menu_field = vmg ? "vmgm_vobs_sa" : "vtsm_vobs_sa";
  // A sector field of garbage is said to be one, not shown as a place on the disc.
  auto field = [](std::uint32_t v) {
    return v > 0x7FFFFFFF ? format("%u (out of range)", v) : format("%u", v);
  };

  auto ifo_sectors = sectors_of(files, ifo), bup_sectors = sectors_of(files, l.stem + ".BUP");
  std::uint64_t info = std::uint64_t{l.info_ea} + 1;
  if (ifo_sectors && *ifo_sectors != info)
    problems.push_back(format("%s: %s %s gives it %llu sectors, the file has %llu", where,
                              info_field, field(l.info_ea).c_str(), static_cast<ull>(info),
                              static_cast<ull>(*ifo_sectors)));
  // What follows the IFO is placed by the IFO's size where the table's next
  // start agrees with it, and by the file's where the table's own end is wrong.
  const std::uint32_t next = l.menu_sa != 0 ? l.menu_sa : l.title_sa;
  if (!(next != 0 && next == info)) info = ifo_sectors.value_or(bup_sectors.value_or(info));
  // The end address counts the backup as a copy of the IFO, whatever its size.
  const std::uint64_t bup = info;
  if (!l.from_backup && ifo_sectors && bup_sectors && *bup_sectors != info)
    problems.push_back(format("%s.BUP: %llu sectors, %s has %llu (a backup is a copy of its IFO)",
                              l.stem.c_str(), static_cast<ull>(*bup_sectors), where,
                              static_cast<ull>(info)));

  const DiscDomain* menu = domain_named(disc, l.menu_domain);
  // A menu VOB the IFO sizes but whose menus have no cells is not missing: an
  // address is wrong.
  const bool menu_missing = menu && !menu->missing_vob.empty() && cells_end(*menu);
  const std::string menu_vob = vmg ? "VIDEO_TS.VOB" : l.stem + ".VOB";
  const std::uint64_t m = sectors_of(files, menu_vob).value_or(0);
  std::uint64_t menu_start = l.menu_sa;
  if (m > 0 && l.menu_sa != info) {
    problems.push_back(format("%s: %s %s, %s (%llu sectors) follows the IFO at sector %llu", where,
                              menu_field, field(l.menu_sa).c_str(), menu_vob.c_str(),
                              static_cast<ull>(m), static_cast<ull>(info)));
    menu_start = info;
  }
  const bool menu_whole = m > 0 && menu && cells_end(*menu) == m;
  Expected& menu_expected = expected[l.menu_domain];

  if (vmg) {
    const std::uint64_t end = info + m + bup - 1;
    if (menu_start != 0 && std::uint64_t{l.end} + 1 > bup + menu_start)
      menu_expected.sectors = std::uint64_t{l.end} + 1 - bup - menu_start;
    if (l.end == end || menu_missing) return;
    if (m == 0 || menu_whole) {
      problems.push_back(format(
          "%s: %s %s, the files end at sector %llu (the IFO's %llu sectors, "
          "%s's %llu, the backup's %llu)",
          where, end_field, field(l.end).c_str(), static_cast<ull>(end), static_cast<ull>(info),
          menu_vob.c_str(), static_cast<ull>(m), static_cast<ull>(bup)));
      if (m > 0) menu_expected = {m, true};
    }
    return;
  }

  const DiscDomain* titles = domain_named(disc, l.title_domain);
  std::uint64_t title_start = l.title_sa;
  if (!menu_missing && l.title_sa != info + m && (m == 0 || menu_whole)) {
    problems.push_back(
        m == 0 ? format("%s: vtstt_vobs_sa %s, the title VOBs follow the IFO at sector %llu", where,
                        field(l.title_sa).c_str(), static_cast<ull>(info))
               : format("%s: vtstt_vobs_sa %s, the title VOBs follow %s (%llu sectors from sector "
                        "%llu) at sector %llu",
                        where, field(l.title_sa).c_str(), menu_vob.c_str(), static_cast<ull>(m),
                        static_cast<ull>(menu_start), static_cast<ull>(info + m)));
    title_start = info + m;
    menu_expected = {m, true};
  }
  if (!menu_expected.said && menu_start != 0 && title_start > menu_start)
    menu_expected.sectors = title_start - menu_start;

  std::uint64_t t = 0;
  if (titles)
    for (const std::string& name : titles->vob_files) t += sectors_of(files, name).value_or(0);
  if (t == 0) return;  // the missing VOB is said with its domain
  Expected& title_expected = expected[l.title_domain];
  const std::uint64_t end = title_start + t + bup - 1;
  if (l.end != end && titles && cells_end(*titles) == t) {
    problems.push_back(
        format("%s: vts_ea %s, the files end at sector %llu (the title VOBs' %llu "
               "sectors from sector %llu, then the backup's %llu)",
               where, field(l.end).c_str(), static_cast<ull>(end), static_cast<ull>(t),
               static_cast<ull>(title_start), static_cast<ull>(bup)));
    title_expected = {t, true};
  } else if (std::uint64_t{l.end} + 1 > bup + title_start) {
    title_expected.sectors = std::uint64_t{l.end} + 1 - bup - title_start;
  }
}

// The VOB sectors of the whole disc, read domain by domain, as one progress.
struct Progress {
  Shell* shell = nullptr;
  std::uint64_t done = 0;  // sectors of the domains read before
  bool cancelled = false;
  std::vector<std::string> not_read;  // domains left unread when it was cancelled
};

void check_domain(const DiscFiles& files, DiscDomain& d, const Expected& expected,
                  std::vector<DiscMenu>* menus, Progress& progress,
                  std::vector<std::string>& problems) {
  check_tables(d, problems);
  if (!d.missing_vob.empty()) {
    if (expected.said) return;  // the table's address is wrong, not the file missing
    // One line for the cause and what it leaves unchecked, not one per cell.
    problems.push_back(format(
        "%s %s: %zu cell(s) and %zu VOBU(s) can not be checked", d.missing_vob.c_str(),
        files.has(d.missing_vob) ? "can not be opened" : "is missing", cells_of(d), vobus_of(d)));
    return;
  }
  if (d.vob_files.empty()) return;
  VobSpace space;
  for (const std::string& name : d.vob_files) {
    std::unique_ptr<DiscFile> f = files.open(name);
    // Players count the parts' sectors one after the other: a part cut at an
    // odd size moves every sector after it, which the lines below then show.
    std::uint64_t bytes = f ? f->bytes().length() : 0;
    if (bytes % 2048 != 0)
      problems.push_back(format("%s: %llu bytes, not a whole number of 2048-byte sectors%s",
                                name.c_str(), static_cast<ull>(bytes),
                                name == d.vob_files.back()
                                    ? ""
                                    : ": the sectors of the parts after it are not where the "
                                      "IFO places them"));
    space.add(std::move(f));
  }
  // A file cut short is said once, with what lies beyond its end.
  std::optional<std::uint64_t> ifo_sectors = expected.sectors ? expected.sectors : d.ifo_sectors;
  bool cut = ifo_sectors && space.sectors() < *ifo_sectors;
  if (ifo_sectors && space.sectors() != *ifo_sectors && !expected.said) {
    std::size_t cells = 0, vobus = 0;
    for (const DiscChain& c : d.chains)
      for (const DiscCell& cell : c.cells()) cells += cell.last_sector >= space.sectors();
    for (std::uint32_t s : d.vobu_map) vobus += s >= space.sectors() && s <= 0x7FFFFFFF;
    std::string beyond;
    if (cells || vobus)
      beyond = format("; %zu cell(s) and %zu VOBU(s) lie beyond the VOB files", cells, vobus);
    // The parts end at the first that does not open: one that is there says why they end.
    std::string next = d.vob_files.back();
    if (d.titles && next.size() > 7 && next[7] >= '1' && next[7] < '9') {
      ++next[7];
      if (files.has(next)) beyond += " (" + next + " can not be opened)";
    }
    problems.push_back(format("%s: %llu sectors, the IFO gives %llu%s", space_name(d).c_str(),
                              static_cast<ull>(space.sectors()), static_cast<ull>(*ifo_sectors),
                              beyond.c_str()));
  }
  if (progress.cancelled) {
    progress.not_read.push_back(d.name);
    return;
  }
  std::function<bool(std::uint64_t)> step;
  if (progress.shell)
    step = [&](std::uint64_t n) {
      progress.cancelled = !progress.shell->progress_step(progress.done + n);
      return !progress.cancelled;
    };
  VobScan scan = scan_vobs(space, step);
  progress.done += space.sectors();
  if (scan.stopped) {
    // What was not read would show as faults that are not there.
    progress.not_read.push_back(d.name);
    return;
  }
  if (scan.unread)
    problems.push_back(format("%s: %llu sector(s) can not be read", space_name(d).c_str(),
                              static_cast<ull>(scan.unread)));
  // Said once for the disc: its streams are noise until decrypted.
  if (scan.scrambled &&
      std::find(problems.begin(), problems.end(), kEncryptedVobs) == problems.end())
    problems.push_back(kEncryptedVobs);
  check_cells(d, scan, problems);
  check_maps(d, scan, problems);
  check_navigation(d, scan, cut, ifo_sectors.value_or(scan.sectors), problems);
  if (d.titles) check_streams(d, scan, problems);
  if (menus)
    for (std::size_t i = 0; i < menus->size() && i < d.chains.size(); ++i)
      (*menus)[i].buttons = menu_buttons(d.chains[i], scan);
}

}  // namespace

void check_disc(const DiscFiles& files, DiscModel& disc, Shell* shell) {
  std::map<std::string, Expected> expected;
  for (const DiscLayout& l : disc.layouts) check_layout(files, disc, l, expected, disc.problems);
  Progress progress;
  progress.shell = shell;
  if (shell) {
    std::uint64_t total = 0;
    for (const DiscDomain& d : disc.domains)
      if (d.missing_vob.empty())
        for (const std::string& name : d.vob_files)
          if (auto f = files.open(name)) total += f->bytes().length() / 2048;  // as VobSpace reads
    shell->progress_begin("Checking the disc", total);
  }
  for (DiscDomain& d : disc.domains) {
    std::vector<DiscMenu>* menus = nullptr;
    for (DiscMenus& m : disc.menus)
      if (m.domain + " menu" == d.name) menus = &m.menus;
    check_domain(files, d, expected[d.name], menus, progress, disc.problems);
  }
  if (shell) shell->progress_end();
  if (progress.not_read.empty()) return;
  std::string names;
  for (const std::string& n : progress.not_read) names += (names.empty() ? "" : ", ") + n;
  disc.problems.push_back("The check was stopped: the VOB files of " + names +
                          " were not read to the end, and nothing they hold is checked");
}

}  // namespace quillon
