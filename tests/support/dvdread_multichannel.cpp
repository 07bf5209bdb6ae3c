#include "support/dvdread_multichannel.h"

#ifdef QUILLON_HAVE_DVDREAD
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#endif

namespace quillon::test {

DvdreadMultichannelResult read_dvdread_multichannel(const std::string& path, int title_set) {
  DvdreadMultichannelResult r;
#ifdef QUILLON_HAVE_DVDREAD
  dvd_reader_t* dvd = DVDOpen(path.c_str());
  if (!dvd) {
    r.error = "libdvdread can not open " + path;
    return r;
  }
  ifo_handle_t* vts = ifoOpen(dvd, title_set);
  if (!vts || !vts->vtsi_mat) {
    r.error = "libdvdread can not read title set " + std::to_string(title_set);
  } else {
    for (const multichannel_ext_t& m : vts->vtsi_mat->vts_mu_audio_attr)
      r.entries.push_back({m.ach0_gme != 0, m.ach1_gme != 0, m.ach2_gv1e != 0, m.ach2_gv2e != 0,
                           m.ach2_gm1e != 0, m.ach2_gm2e != 0, m.ach3_gv1e != 0, m.ach3_gv2e != 0,
                           m.ach3_gmAe != 0, m.ach3_se2e != 0, m.ach4_gv1e != 0, m.ach4_gv2e != 0,
                           m.ach4_gmBe != 0, m.ach4_seBe != 0});
  }
  if (vts) ifoClose(vts);
  DVDClose(dvd);
#else
  (void)path;
  (void)title_set;
  r.error = "built without libdvdread";
#endif
  return r;
}

}  // namespace quillon::test
