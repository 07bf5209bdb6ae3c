#include "app/ifo_commands.h"

#include "ifo/ifo_drivers.h"
#include "platform/file.h"
#include "platform/format.h"
#include "session/settings.h"

namespace quillon {

namespace {

constexpr const char* kListFilter = "IFO List File(*.INI)|*.INI|";
constexpr const char* kObjectFilter = "IFO Object File(*.IFO)|*.IFO|";

// The name with its last three characters replaced, or empty when it is shorter.
std::string with_extension(const std::string& name, const char* ext) {
  if (name.size() < 3) return {};
  return name.substr(0, name.size() - 3) + ext;
}

}  // namespace

void disassemble_command(Session& s) {
  FileContext& f = s.app.file;
  FileDialogRecord rec;
  rec.flags = dialog_flags::hide_read_only;
  rec.filter = kListFilter;
  rec.initial_dir = f.directory;
  rec.file_name = with_extension(f.file_name, "INI");
  if (!s.shell.save_file_dialog(rec)) return;
  disassemble_page(s, rec.file_name);
}

void assemble_command(Session& s) {
  std::string dir = s.app.config.default_dir;
  read_setting(s, kPathKey, dir);
  FileDialogRecord open;
  open.flags = dialog_flags::hide_read_only | dialog_flags::file_must_exist;
  open.filter = kListFilter;
  open.initial_dir = dir;
  if (!s.shell.open_file_dialog(open)) return;
  assemble_list_file(s, open.file_name);
}

AssemblyResult assemble_list_file(Session& s, const std::string& list_path) {
  FileContext& f = s.app.file;
  s.ifo.list_file_path = list_path;
  if (!is_legal_list_file_name(path_file_name(list_path))) {
    s.shell.message_box(
        format("The file %s is not a legal DVD-Video file type name", list_path.c_str()),
        "Operations error!", MessageType::ok);
    return AssemblyResult::stopped;
  }
  f.directory = path_directory(list_path);

  FileDialogRecord save;
  save.flags = dialog_flags::hide_read_only;
  save.filter = kObjectFilter;
  save.initial_dir = f.directory;
  save.file_name = with_extension(list_path, "IFO");
  if (!s.shell.save_file_dialog(save)) return AssemblyResult::stopped;
  s.ifo.object_file_path = save.file_name;
  return assemble_object_file(s);
}

bool batch_assemble(Session& s) {
  return assemble_object_file(s) != AssemblyResult::not_created;
}

}  // namespace quillon
