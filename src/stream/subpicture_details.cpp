// Sub-picture pack details: the PES header and the first four bytes of the unit.
#include "stream/decoders.h"
#include "stream/details.h"
#include "stream/pes_header_forms.h"

namespace quillon {

void show_subpicture_details(Listing& out, Bytes record) {
  PesPacket packet = show_stream_pack_headers(out, record, PesForm::subpicture);
  std::size_t at = packet.header_end;
  ByteReader r(record);
  if (!r.has(at, 1)) {
    out.add_line(
        "**** No sub-stream id: the packet holds only stuffing up to the end of the record");
    out.add_line(" ");
    return;
  }
  std::uint8_t id = r.u8_at(at);
  out.add_linef("    sub_stream_id: x%02x %d", id, id);
  // These are the unit's size and table offset only when the pack starts a unit;
  // a continuation pack shows whatever stands there.
  if (r.has(at + 1, 2)) out.add_linef("    SUP_SZ size of sub-picture unit: %d", r.u16_at(at + 1));
  if (r.has(at + 3, 2))
    out.add_linef("    SP_DCSQT_SA start address of display control seq table: %d",
                  r.u16_at(at + 3));
  else
    out.add_linef("**** Sub-picture unit header runs out at the end of the record (byte %ld)",
                  static_cast<long>(r.size()));
  out.add_line(" ");
}

}  // namespace quillon
