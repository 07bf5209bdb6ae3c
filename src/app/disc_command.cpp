#include "app/disc_command.h"

#include <filesystem>

#include "app/file_commands.h"
#include "app/go_to.h"
#include "app/recent_files.h"
#include "disc/disc_reader.h"
#include "disc/disc_view.h"
#include "ifo/vob_files.h"
#include "platform/format.h"
#include "platform/input_file.h"
#include "session/settings.h"

namespace quillon {

namespace {

std::optional<DiscModel> read(Session& s, const std::string& path, std::string* json = nullptr,
                              std::string* damage = nullptr) {
  std::string error;
  auto disc = read_disc(path, error, &s.shell);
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
  std::string damage;
  auto disc = read(s, path, nullptr, &damage);
  if (!disc) return false;
  // A damaged image is a problem of the disc as much as any table is.
  if (!damage.empty()) disc->problems.push_back(damage);
  s.app.listing.clear();
  DiscOverview& o = s.app.disc;
  o = DiscOverview{};
  list_disc(*disc, s.app.listing, &o.places);
  o.shown = true;
  o.folder = disc->folder;
  o.lines = s.app.listing.lines();
  return disc->anything_read();
}

void open_disc_folder(Session& s, const std::string& path, bool remember) {
  // The overview is a view of its own: HEX, Details and the records bar no
  // longer speak of the file that was open.
  close_file(s);
  s.app.scroll.shown = false;
  s.app.disc = DiscOverview{};
  if (!show_disc(s, path) || !remember) return;
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec || absolute.empty()) absolute = path;
  while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
  // An image is remembered by the folder it lies in: the dialogs open folders.
  std::string dir =
      std::filesystem::is_directory(absolute, ec) ? absolute : path_directory(absolute);
  write_setting(s, dir + "/", kPathKey);
  remember_recent_file(s, absolute);
}

DiscLinePlace selected_disc_place(const Session& s) {
  const DiscOverview& o = s.app.disc;
  const int sel = s.app.listing.selected();
  return sel >= 0 && static_cast<std::size_t>(sel) < o.places.size()
             ? o.places[static_cast<std::size_t>(sel)]
             : DiscLinePlace{};
}

void open_disc_line(Session& s) {
  DiscOverview& o = s.app.disc;
  const int sel = s.app.listing.selected();
  if (!o.shown || sel < 0) return;
  const DiscLinePlace place = selected_disc_place(s);
  if (place.title_set == 0) {
    s.shell.status(
        "Details on the disc overview opens the VOB of a title, chapter or cell line; this line "
        "has none");
    return;
  }
  // The title set's VOBs are one sector space: find the file the sector lies in.
  std::uint64_t first = 0;
  for (int part = 1; part <= 9; ++part) {
    // In the folder on disk, or inside the disc image (which finds names in any case).
    const std::string name = format("VTS_%02d_%d.VOB", place.title_set, part);
    auto vob = find_file_nocase(o.folder, name);
    if (!vob) vob = o.folder + "/" + name;
    std::string why;
    InputFile file = InputFile::open(*vob, why);
    if (!file.is_open()) break;
    const std::uint64_t records = file.length() / kRecordSize;
    if (place.sector < first + records) {
      DiscOverview kept = o;
      kept.selected = sel;
      open_path(s, *vob, false);
      if (!s.app.file.is_open()) return;
      go_to_record(s, static_cast<long long>(place.sector - first));
      kept.shown = false;
      kept.came_from = true;
      s.app.disc = std::move(kept);
      return;
    }
    first += records;
  }
  s.shell.status(format("Sector %u of title set %d lies beyond its VOB files in %s", place.sector,
                        place.title_set, o.folder.c_str()));
}

bool back_to_disc_overview(Session& s) {
  DiscOverview& o = s.app.disc;
  if (!o.came_from) return false;
  close_file(s);
  s.app.scroll.shown = false;
  s.app.listing.clear();
  for (const std::string& line : o.lines) s.app.listing.add_line(line);
  if (o.selected >= 0) s.app.listing.select(o.selected);
  o.came_from = false;
  o.shown = true;
  return true;
}

bool disc_document(Session& s, const std::string& path, std::string& json) {
  std::string damage;
  auto disc = read(s, path, &json, &damage);
  if (!disc) return false;
  if (!damage.empty()) disc->problems.push_back(damage);
  json = disc_json(*disc);
  return disc->anything_read();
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
  close_file(s);
  s.app.scroll.shown = false;
  s.app.disc = DiscOverview{};
  std::string folder = s.app.config.default_dir;
  read_setting(s, kPathKey, folder);
  if (!s.shell.choose_folder("Open Disc: a VIDEO_TS folder or the folder holding one", folder))
    return;
  open_disc_folder(s, folder, true);
}

void open_disc_image_command(Session& s) {
  close_file(s);
  s.app.scroll.shown = false;
  s.app.disc = DiscOverview{};
  FileDialogRecord rec;
  rec.flags = dialog_flags::hide_read_only | dialog_flags::file_must_exist;
  rec.filter = kDiscImageFilter;
  rec.initial_dir = s.app.config.default_dir;
  read_setting(s, kPathKey, rec.initial_dir);
  if (!s.shell.open_file_dialog(rec)) return;
  open_disc_folder(s, rec.file_name, true);
}

}  // namespace quillon
