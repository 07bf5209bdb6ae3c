#include "ifo/ifo_drivers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "ifo/list_file.h"
#include "ifo/registry.h"
#include "ifo/table_bytes.h"
#include "ifo/values.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "platform/profile_file.h"

namespace quillon {

namespace {

bool is_digit(const std::string& s, std::size_t i) {
  return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
}

// The side whose management table the contents page read, by the identifier
// in its buffer, the title set's tried first as the page does.
std::optional<IfoSide> side_read(const IfoContext& c) {
  auto has_id = [&](IfoSide side, const char* id) {
    Bytes mat = management_buffer(c, side);
    return mat.size() >= 12 && std::memcmp(mat.data(), id, 12) == 0;
  };
  if (has_id(IfoSide::vts, vtsi::kIdText)) return IfoSide::vts;
  if (has_id(IfoSide::vmg, vmgi::kIdText)) return IfoSide::vmg;
  return std::nullopt;
}

// Whether the contents page lists the table as there: the management table
// always, every other table when the management table gives it a start
// sector. The language units share their unit table's; their disassembler
// leaves out the units that are not defined, so where the page says there
// are none it writes nothing.
bool table_present(const IfoContext& c, const IfoTable& t) {
  return t.placement == Placement::management_table || table_start_sector(c, t) != 0;
}

}  // namespace

int show_ifo_contents(IfoContext& c) {
  c.ifo.table_cut = false;
  IfoSide side;
  if (load_vtsi_mat(c)) {
    side = IfoSide::vts;
  } else if (load_vmgi_mat(c)) {
    side = IfoSide::vmg;
  } else {
    c.listing.add_linef("Illegal IFO file starte code %s",
                        shown_text(field_string_text(Bytes(c.ifo.vmgi_mat).first(12))).c_str());
    return 0;
  }
  for (const IfoTable& t : ifo_tables())
    if (t.side == side) show_table_header(c, t);
  // A file that ends inside its management table says so below the page.
  if (side == IfoSide::vts) {
    note_cut_mat(c, "VTSI_MAT", c.ifo.vtsi_mat.size());
  } else {
    const ByteReader mat(c.ifo.vmgi_mat);
    std::size_t needed = 1024;
    if (mat.u32_at(vmgi::kFirstPlaySa) != 0)
      needed =
          std::clamp<std::size_t>(std::size_t{mat.u32_at(vmgi::kMatEa)} + 1, needed, mat.size());
    note_cut_mat(c, "VMGI_MAT", needed);
  }
  return 1;
}

bool show_ifo_table_details(IfoContext& c, const std::string& line) {
  const IfoTable* t = table_of_line(line);
  if (!t || !t->view) return false;
  t->view(c, *t);
  return true;
}

void disassemble_tables(IfoContext& c) {
  const std::optional<IfoSide> side = side_read(c);
  if (!side) return;
  for (const IfoTable& t : ifo_tables())
    if (t.side == *side && t.disassemble && table_present(c, t)) t.disassemble(c, t);
}

void report_tables(IfoContext& c) {
  const std::optional<IfoSide> side = side_read(c);
  if (!side) return;
  for (const IfoTable& t : ifo_tables()) {
    if (t.side == *side && t.report && table_present(c, t)) t.report(c, t);
  }
}

bool disassemble_page(IfoContext& c, const std::string& list_path) {
  start_list_file(c, list_path);
  disassemble_tables(c);
  // Only an IFO of either kind writes a list file: for any other file the
  // file of that name is left alone.
  return !c.ifo.list_file.empty();
}

bool is_legal_list_file_name(const std::string& name) {
  if (istarts_with(name, "video_ts")) return true;
  return istarts_with(name, "vts_") && is_digit(name, 4) && is_digit(name, 5) && is_digit(name, 7);
}

}  // namespace quillon
