#include "ifo/whole_file.h"

#include "ifo/registry.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vtsi_mat.h"
#include "platform/file.h"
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

bool assemble_ifo(IfoContext& c, IfoSide side, const std::string& object_path, ByteWriter& out) {
  run_table_readers(c, side);
  return side == IfoSide::vts ? assemble_vts_ifo(c, out, object_path)
                              : assemble_vmg_ifo(c, out, object_path);
}

}  // namespace quillon
