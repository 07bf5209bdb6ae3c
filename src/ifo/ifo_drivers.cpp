#include "ifo/ifo_drivers.h"

#include <algorithm>
#include <cctype>

#include "ifo/list_file.h"
#include "ifo/registry.h"
#include "ifo/table_bytes.h"
#include "ifo/values.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "platform/profile_file.h"

namespace quillon {

namespace {

// The disassembly walks the first lines of the contents page; a page has at most 12.
constexpr int kDisassemblyLines = 30;

bool is_digit(const std::string& s, std::size_t i) {
  return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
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
                        field_string_text(Bytes(c.ifo.vmgi_mat).first(12)).c_str());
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
  Listing& l = c.listing;
  for (int i = 0; i < kDisassemblyLines; ++i) {
    if (!l.select(i)) break;
    auto line = l.text(i);
    if (!line) break;
    for (const IfoTable& t : ifo_tables())
      if (t.disassemble && line_names_table(*line, t)) t.disassemble(c, t);
  }
}

bool disassemble_page(IfoContext& c, const std::string& list_path) {
  start_list_file(c, list_path);
  disassemble_tables(c);
  // Only a page that started a list file writes one: on any other page the
  // file of that name is left alone.
  return !c.ifo.list_file.empty();
}

bool is_legal_list_file_name(const std::string& name) {
  if (istarts_with(name, "video_ts")) return true;
  return istarts_with(name, "vts_") && is_digit(name, 4) && is_digit(name, 5) && is_digit(name, 7);
}

}  // namespace quillon
