#pragma once
// The typed tables a report step read (ifo_drivers.h, report_tables), kept for
// a reader of the whole disc: it takes them from here instead of reading and
// parsing each table a second time. A table whose report step did not run
// (absent, or on the other side) is left empty.
#include <array>
#include <optional>

#include "ifo/chains/c_adt.h"
#include "ifo/chains/pgci_ut.h"
#include "ifo/chains/tmapt.h"
#include "ifo/chains/vobu_admap.h"
#include "ifo/chains/vts_pgcit.h"
#include "ifo/vts_ptt_srpt.h"
#include "session/ifo_state.h"

namespace quillon {

struct TableReads {
  std::optional<VtsPttSrpt> vts_ptt_srpt;
  std::optional<VtsPgcit> vts_pgcit;
  std::optional<VtsTmapt> vts_tmapt;
  std::array<std::optional<PgciUt>, kDomains> pgci_ut;  // by domain_index
  std::array<std::optional<CAdt>, kDomains> c_adt;
  std::array<std::optional<VobuAdmap>, kDomains> vobu_admap;
};

}  // namespace quillon
