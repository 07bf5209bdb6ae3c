#include "app/disc_command.h"

#include "app/file_commands.h"
#include "disc/disc_reader.h"
#include "disc/disc_view.h"
#include "session/settings.h"

namespace quillon {

namespace {

std::optional<DiscModel> read(Session& s, const std::string& path, std::string* json = nullptr,
                              std::string* damage = nullptr) {
  std::string error;
  auto disc = read_disc(path, error);
  if (disc && damage) *damage = error;
  // A damaged image is shown as far as it can be read, and said to be damaged.
  if (!error.empty()) s.shell.message_box(error, "Disc overview", MessageType::ok);
  // Scripts get a document whatever happens: the reason is its one problem.
  if (!disc && json) {
    DiscModel none;
    none.folder = path;
    none.problems.push_back(error);
    *json = disc_problems_json(none);
  }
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
  auto disc = read(s, path, &json);
  if (!disc) return false;
  json = disc_json(*disc);
  return disc->vmg_read;
}

bool check_disc(Session& s, const std::string& path, bool json, std::string& document,
                bool& problems) {
  std::string damage;
  auto disc = read(s, path, json ? &document : nullptr, &damage);
  problems = true;
  if (!disc) return false;
  // A damaged image is a problem of the disc as much as any table is.
  if (!damage.empty()) disc->problems.push_back(damage);
  problems = !disc->problems.empty();
  if (json) {
    document = disc_problems_json(*disc);
  } else {
    s.app.listing.clear();
    list_disc_problems(*disc, s.app.listing);
  }
  return true;
}

void open_disc_command(Session& s) {
  // The overview is a view of its own: HEX, Details and the records bar no
  // longer speak of the file that was open.
  close_file(s);
  s.app.scroll.shown = false;
  std::string folder = s.app.config.default_dir;
  read_setting(s, kPathKey, folder);
  if (!s.shell.choose_folder("Open Disc: a VIDEO_TS folder or the folder holding one", folder))
    return;
  if (show_disc(s, folder)) write_setting(s, folder + "/", kPathKey);
}

}  // namespace quillon
