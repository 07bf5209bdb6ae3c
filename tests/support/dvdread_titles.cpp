#include "support/dvdread_titles.h"

#include <algorithm>

#ifdef QUILLON_HAVE_DVDREAD
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#endif

namespace quillon::test {

#ifdef QUILLON_HAVE_DVDREAD
namespace {

int from_bcd(unsigned v) {
  return static_cast<int>((v >> 4) * 10 + (v & 0xF));
}

// The frame rate is in the top two bits of the frame byte: 1 for 25, 3 for 29.97.
long time_ms(const dvd_time_t& t) {
  double fps = (t.frame_u >> 6) == 1 ? 25.0 : (t.frame_u >> 6) == 3 ? 30000.0 / 1001.0 : 0.0;
  long ms = ((from_bcd(t.hour) * 60L + from_bcd(t.minute)) * 60L + from_bcd(t.second)) * 1000L;
  if (fps > 0) ms += static_cast<long>(from_bcd(t.frame_u & 0x3F) * 1000.0 / fps + 0.5);
  return ms;
}

}  // namespace

DvdreadResult read_dvdread_titles(const std::string& path) {
  DvdreadResult r;
  dvd_reader_t* dvd = DVDOpen(path.c_str());
  if (!dvd) {
    r.error = "libdvdread can not open " + path;
    return r;
  }
  ifo_handle_t* vmg = ifoOpen(dvd, 0);
  if (!vmg || !vmg->tt_srpt) {
    r.error = "libdvdread can not read VIDEO_TS.IFO";
    if (vmg) ifoClose(vmg);
    DVDClose(dvd);
    return r;
  }
  for (int i = 0; i < vmg->tt_srpt->nr_of_srpts && r.error.empty(); ++i) {
    const title_info_t& info = vmg->tt_srpt->title[i];
    DvdreadTitle t;
    t.title_set = info.title_set_nr;
    t.title_in_set = info.vts_ttn;
    ifo_handle_t* vts = ifoOpen(dvd, info.title_set_nr);
    if (!vts || !vts->vts_ptt_srpt || !vts->vts_pgcit ||
        info.vts_ttn > vts->vts_ptt_srpt->nr_of_srpts) {
      r.error = "libdvdread can not read title set " + std::to_string(info.title_set_nr);
      if (vts) ifoClose(vts);
      break;
    }
    const ttu_t& unit = vts->vts_ptt_srpt->title[info.vts_ttn - 1];
    auto chain = [&](int pgcn) -> const pgc_t* {
      if (pgcn < 1 || pgcn > vts->vts_pgcit->nr_of_pgci_srp) return nullptr;
      return vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
    };
    std::vector<int> seen;
    long start = 0;
    for (int k = 0; k < unit.nr_of_ptts; ++k) {
      DvdreadChapter ch;
      ch.pgc = unit.ptt[k].pgcn;
      ch.program = unit.ptt[k].pgn;
      const pgc_t* pgc = chain(ch.pgc);
      if (!pgc || ch.program < 1 || ch.program > pgc->nr_of_programs) {
        r.error = "a chapter names a program libdvdread does not have";
        break;
      }
      if (std::find(seen.begin(), seen.end(), ch.pgc) == seen.end()) {
        seen.push_back(ch.pgc);
        t.length_ms += time_ms(pgc->playback_time);
        t.cells += pgc->nr_of_cells;
      }
      ch.start_cell = pgc->program_map[ch.program - 1];
      int end_cell = pgc->nr_of_cells + 1;
      if (k + 1 < unit.nr_of_ptts && unit.ptt[k + 1].pgcn == ch.pgc) {
        int next = pgc->program_map[unit.ptt[k + 1].pgn - 1];
        if (next > ch.start_cell) end_cell = next;
      }
      for (int c = ch.start_cell; c < end_cell && c <= pgc->nr_of_cells; ++c)
        ch.length_ms += time_ms(pgc->cell_playback[c - 1].playback_time);
      ch.start_ms = start;
      start += ch.length_ms;
      t.chapters.push_back(ch);
    }
    ifoClose(vts);
    r.titles.push_back(t);
  }
  ifoClose(vmg);
  DVDClose(dvd);
  return r;
}

#else

DvdreadResult read_dvdread_titles(const std::string&) {
  DvdreadResult r;
  r.error = "built without libdvdread (tools/bootstrap installs libdvdread-dev)";
  return r;
}

#endif

}  // namespace quillon::test
