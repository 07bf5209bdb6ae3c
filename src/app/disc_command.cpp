#include "app/disc_command.h"

#include "disc/disc_reader.h"
#include "disc/disc_view.h"

namespace quillon {

namespace {

std::optional<DiscModel> read(Session& s, const std::string& path) {
  std::string error;
  auto disc = read_disc(path, error);
  if (!disc) s.shell.message_box(error, "Disc overview", MessageType::ok);
  return disc;
}

}  // namespace

bool show_disc(Session& s, const std::string& path) {
  auto disc = read(s, path);
  if (!disc) return false;
  s.app.listing.clear();
  list_disc(*disc, s.app.listing);
  return disc->vmg_read;
}

bool disc_document(Session& s, const std::string& path, std::string& json) {
  auto disc = read(s, path);
  if (!disc) return false;
  json = disc_json(*disc);
  return disc->vmg_read;
}

void open_disc_command(Session& s) {
  FileDialogRecord rec;
  rec.filter = "DVD-Video IFO (*.IFO)|*.IFO|";
  rec.initial_dir = s.app.file.directory.empty() ? s.app.config.default_dir : s.app.file.directory;
  if (!s.shell.open_file_dialog(rec)) return;
  show_disc(s, rec.file_name);
}

}  // namespace quillon
