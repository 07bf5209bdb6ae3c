#include "ifo/whole_file.h"

#include "ifo/assembly_report.h"
#include "ifo/list_file.h"
#include "ifo/registry.h"
#include "ifo/values.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/profile_file.h"

namespace quillon {

std::optional<IfoSide> list_file_side(const std::string& list_path) {
  std::string name = path_file_name(list_path);
  if (istarts_with(name, "vts")) return IfoSide::vts;
  if (istarts_with(name, "video_ts")) return IfoSide::vmg;
  return std::nullopt;
}

void run_table_readers(IfoContext& c, IfoSide side) {
  auto tables = ifo_tables();
  for (auto it = tables.rbegin(); it != tables.rend(); ++it)
    if (it->side == side && it->assemble) it->assemble(c, *it);
}

void report_required_tables(IfoContext& c, IfoSide side) {
  const bool vts = side == IfoSide::vts;
  const char* mat_section = vts ? "vtsi_mat" : "vmgi_mat";
  std::span<const FieldRow> mat_rows = vts ? vtsi_mat_fields() : vmgi_mat_fields();
  for (const IfoTable& t : ifo_tables()) {
    if (t.side != side || t.placement != Placement::own_sectors || !t.size || !t.sa_offset)
      continue;
    if (t.size(c, t).sectors != 0) continue;
    for (const FieldRow& row : mat_rows) {
      if (row.offset != t.sa_offset) continue;
      auto sa = lookup_value(c, mat_section, row.key);
      if (!sa || !value_is_well_formed(FieldForm::decimal, *sa) || read_decimal(*sa) <= 0) break;
      c.shell.message_box(format("The list file has no %s, though [%s] %s=%s says the IFO has one",
                                 t.prefix, mat_section, row.key, sa->c_str()),
                          "Table missing", MessageType::ok);
      break;
    }
  }
}

std::vector<std::string> tables_left_out(IfoContext& c, IfoSide side) {
  std::vector<std::string> out;
  for (const IfoTable& t : ifo_tables()) {
    if (t.side != side) continue;
    const char* why = nullptr;
    if (t.placement == Placement::never_assembled)
      why = "not assembled by design";
    else if (t.placement != Placement::own_sectors)
      continue;
    else if (t.size(c, t).sectors == 0)
      why = "absent in the list file";
    if (why) out.push_back(std::string(t.prefix) + " (" + why + ")");
  }
  return out;
}

IfoAssembly assemble_ifo(IfoContext& outer, IfoSide side, const std::string& object_path,
                         ByteWriter& out) {
  ReportingShell reporting(outer.shell);
  IfoContext c{reporting, outer.listing, outer.input, outer.ifo};
  IfoAssembly result;
  run_table_readers(c, side);
  // Asked before the writers empty the stores.
  std::vector<std::string> left_out = tables_left_out(c, side);
  report_required_tables(c, side);
  result.done = side == IfoSide::vts ? assemble_vts_ifo(c, out, object_path)
                                     : assemble_vmg_ifo(c, out, object_path);
  reporting.show_counts();
  result.problems = reporting.problems();
  // A round trip never drops a table silently: each one not written gets its line.
  const std::string name = path_file_name(object_path);
  for (const std::string& table : left_out)
    result.left_out.push_back("Left out of " + name + ": " + table);
  return result;
}

}  // namespace quillon
