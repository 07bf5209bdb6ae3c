#include "app/ifo_commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "app/file_commands.h"
#include "app/written.h"
#include "ifo/annotate.h"
#include "ifo/ifo_context.h"
#include "ifo/ifo_drivers.h"
#include "ifo/list_file.h"
#include "ifo/vob_files.h"
#include "ifo/vtsi_mat.h"
#include "ifo/whole_file.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/output_file.h"
#include "platform/profile_file.h"
#include "session/settings.h"

namespace quillon {

namespace {

constexpr const char* kListFilter = "IFO List File(*.INI)|*.INI|";
constexpr const char* kObjectFilter = "IFO Object File(*.IFO)|*.IFO|";

// The name with its last three characters replaced, or empty when it is shorter.
// The new extension follows the old one's case: a disc whose files some mount
// shows as vts_01_0.ifo gets vts_01_0.ini, and its edit lands on vts_01_0.ifo.
std::string with_extension(const std::string& name, const char* ext) {
  if (name.size() < 3) return {};
  std::string tail = ext;
  const std::string old = name.substr(name.size() - 3);
  if (std::none_of(old.begin(), old.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; }) &&
      std::any_of(old.begin(), old.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }))
    for (char& ch : tail) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name.substr(0, name.size() - 3) + tail;
}

// The proposed object file: the list file's name as an IFO, or the file of that
// name in any case where one is there, so the edit reaches the disc's own file.
std::string proposed_object(const std::string& list_path) {
  std::string object = with_extension(list_path, "IFO");
  if (object.empty() || file_exists(object)) return object;
  if (auto found = find_file_nocase(object_directory(object), path_file_name(object)))
    return *found;
  return object;
}

void file_error(Session& s, const std::string& text) {
  s.shell.message_box(text, "File system error!", MessageType::ok);
}

// What an assembly reads: the list file, and the video object files it measures
// (beside the object file, or in the folder given). None of them may be written.
OutputPolicy assembly_inputs(const std::string& list_path, const std::string& vob_dir,
                             const std::string& object_path) {
  OutputPolicy policy;
  policy.add_input(list_path);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(vob_directory(vob_dir, object_path), ec))
    if (iends_with(e.path().filename().string(), ".vob")) policy.add_input(e.path().string());
  return policy;
}

// A list file that is not there would read as one without keys, and each key
// would be reported missing; the file itself is what is missing.
// A FIFO, a device or a directory is no list file: reading one would block or fail.
// A binary file (the menu VOB beside the IFO, an IFO itself) is no list file
// either: read as one, it would end in a made-up complaint about a missing table.
// No text file holds a NUL byte; the kinds met most are named.
std::string not_list_file(const std::string& path) {
  File file = File::open_read(path);
  std::array<std::uint8_t, 4096> head{};
  long long got = file.is_open() ? file.read_at(0, head) : -1;
  if (got <= 0) return {};  // reading the list file reports it
  std::string_view text(reinterpret_cast<const char*>(head.data()), static_cast<std::size_t>(got));
  if (text.find('\0') == std::string_view::npos) return {};
  std::string what = "it holds NUL bytes, which no text file does";
  if (text.starts_with(std::string_view("\0\0\x01\xBA", 4)))
    what = "it is an MPEG program stream";
  else if (text.starts_with("DVDVIDEO-"))
    what = "it is an IFO file (disassemble writes the list file of one)";
  return path + " is not an IFO list file: " + what;
}

bool list_file_readable(Session& s, const std::string& path) {
  if (!is_regular_file(path)) {
    file_error(s, "Can not open " + path +
                      (file_exists(path) ? ": not a regular file" : ": no such file"));
    return false;
  }
  if (std::string why = not_list_file(path); !why.empty()) {
    s.shell.message_box(why, "File format error!", MessageType::ok);
    return false;
  }
  return true;
}

std::string plural(int n, const char* word) {
  return format("%d %s%s", n, word, n == 1 ? "" : "s");
}

// After an assembly that reported problems: whether the object is written
// anyway. The window asks (No keeps the old file); the command line writes only
// when forced, and says so either way as its last line.
bool write_despite_problems(Session& s, int problems, const std::string& list_path,
                            const std::string& object_path) {
  const std::string found = plural(problems, "problem") + " found in " + path_file_name(list_path);
  const std::string object = path_file_name(object_path);
  switch (s.ifo.assembly.doubt) {
    case AssemblyDoubt::ask:
      return s.shell.message_box(found + "; replace " + object + " anyway?", "Assembly problems",
                                 MessageType::yes_no_default_no) == Answer::yes;
    case AssemblyDoubt::force:
      s.shell.status(found + "; " + object + " written anyway, as forced");
      return true;
    case AssemblyDoubt::refuse:
      break;
  }
  s.shell.message_box(found + ": nothing was written (" + object + " is as it was)",
                      "Assembly not written", MessageType::ok);
  return false;
}

// The kind an existing object file is of by its first bytes, or by its name.
std::optional<IfoSide> object_side(const std::string& object_path) {
  if (is_regular_file(object_path)) {
    File f = File::open_read(object_path);
    std::array<std::uint8_t, 12> id{};
    if (f.is_open() && f.read_at(0, id) == 12) {
      const std::string text(id.begin(), id.end());
      if (text == "DVDVIDEO-VMG") return IfoSide::vmg;
      if (text == "DVDVIDEO-VTS") return IfoSide::vts;
    }
  }
  return list_file_side(path_file_name(object_path));
}

// An object of the other kind is refused (a title set's tables over the
// disc's video manager); one of another title set than the list file's name
// says is the user's to decide: the window asks, the command line wants --force.
bool object_fits_list(Session& s, IfoSide side, const std::string& list_path,
                      const std::string& object_path) {
  const std::string list = path_file_name(list_path);
  const std::string object = path_file_name(object_path);
  std::optional<IfoSide> kind = object_side(object_path);
  if (kind && *kind != side) {
    s.shell.message_box(
        format("%s holds a %s, but %s is the list file of a %s: nothing was "
               "written",
               object.c_str(), *kind == IfoSide::vmg ? "video manager" : "title set", list.c_str(),
               side == IfoSide::vmg ? "video manager" : "title set"),
        "Operations error!", MessageType::ok);
    return false;
  }
  if (side != IfoSide::vts || !is_legal_list_file_name(list) || !is_legal_list_file_name(object))
    return true;
  const int from = title_set_number(list), to = title_set_number(object);
  if (from == to) return true;
  const std::string text = format("%s is the list file of title set %d, %s that of title set %d",
                                  list.c_str(), from, object.c_str(), to);
  switch (s.ifo.assembly.doubt) {
    case AssemblyDoubt::ask:
      return s.shell.message_box(text + "; write it anyway?", "Assembly problems",
                                 MessageType::yes_no_default_no) == Answer::yes;
    case AssemblyDoubt::force:
      s.shell.status(text + "; written as forced");
      return true;
    case AssemblyDoubt::refuse:
      break;
  }
  s.shell.message_box(text + ": nothing was written", "Operations error!", MessageType::ok);
  return false;
}

// The object's backup beside it (VTS_01_0.BUP for VTS_01_0.IFO, in the same
// case): players and libdvdread read it when the IFO is damaged, so a stale
// one would hide an edit. Empty when the object is no .IFO.
std::string backup_path(const std::string& object_path) {
  if (!iends_with(object_path, ".ifo")) return {};
  return with_extension(object_path, "BUP");
}

}  // namespace

int show_ifo_contents(Session& s) {
  IfoContext c = ifo_context(s);
  return show_ifo_contents(c);
}

bool show_ifo_table_details(Session& s, const std::string& line) {
  IfoContext c = ifo_context(s);
  return show_ifo_table_details(c, line);
}

bool disassemble_to_list_file(Session& s, const std::string& list_path) {
  IfoContext c = ifo_context(s);
  if (!disassemble_page(c, list_path)) return false;
  if (s.ifo.annotate_list_file) annotate_list_file(c.ifo.list_file);
  OutputPolicy policy;
  // The IFO being disassembled is read, never written; a list file is text,
  // so "-" prints it.
  policy.add_input(s.app.file.handle, s.app.file.path);
  policy.standard_output = true;
  if (OutputResult saved = save_list_file(c, policy); !saved) {
    file_error(s, saved.message);
    return false;
  }
  return true;
}

void disassemble_command(Session& s) {
  FileContext& f = s.app.file;
  // Offered from the contents page of an IFO file only, where the user sees what it writes.
  if (!f.is_open() || f.kind != FileKind::ifo) {
    s.shell.status("Disassemble works on an open .IFO file: nothing was written");
    return;
  }
  if (!contents_page_shown(s)) {
    auto first = s.app.listing.text(0);
    s.shell.status(
        f.hex_mode || f.details_mode
            ? "Disassemble works from the contents page: press Esc to return to it; nothing was "
              "written"
        : first && first->starts_with("Illegal IFO")
            ? f.file_name + " is neither a video manager nor a title set IFO: nothing was written"
            : "Disassemble works from the contents page, which the list no longer shows: open "
              "the file again; nothing was written");
    return;
  }
  FileDialogRecord rec;
  rec.flags = dialog_flags::hide_read_only;
  rec.filter = kListFilter;
  rec.initial_dir = f.directory;
  rec.file_name = with_extension(f.file_name, "INI");
  if (!s.shell.save_file_dialog(rec)) return;
  if (disassemble_to_list_file(s, rec.file_name))
    say_written(s, "Disassemble wrote", rec.file_name);
}

std::string list_file_name_mismatch(Session& s, const std::string& name) {
  const bool vts = s.app.listing.text(0).value_or("").starts_with("VTSI_MAT");
  if (is_legal_list_file_name(name) && istarts_with(name, "vts") == vts) return {};
  return vts ? "the list file of a title set is VTS_nn_0.INI (nn its number, e.g. VTS_01_0.INI)"
             : "the list file of the video manager is VIDEO_TS.INI";
}

void assemble_command(Session& s) {
  std::string dir = s.app.config.default_dir;
  read_setting(s, kPathKey, dir);
  FileDialogRecord open;
  open.flags = dialog_flags::hide_read_only | dialog_flags::file_must_exist;
  open.filter = kListFilter;
  open.initial_dir = dir;
  if (!s.shell.open_file_dialog(open)) return;
  // Unset until the object file is chosen, so a stop before that names none.
  s.ifo.object_file_path.clear();
  const AssemblyResult r = assemble_list_file(s, open.file_name);
  const std::string& object = s.ifo.object_file_path;
  // The boxes say what stopped it; the status line says what became of the
  // object file, in the command line's words.
  switch (r) {
    case AssemblyResult::written:
      say_written(s, "Assemble wrote", object);
      break;
    case AssemblyResult::backup_kept:
      say_written(s, "Assemble wrote", object,
                  "; its backup " + path_file_name(backup_path(object)) + " is as it was");
      break;
    case AssemblyResult::cancelled:
      s.shell.status("Assemble was cancelled: nothing was written");
      break;
    case AssemblyResult::stopped:
    case AssemblyResult::not_created:
      s.shell.status(!object.empty() && file_exists(object)
                         ? "Assemble stopped: nothing was written (" + path_file_name(object) +
                               " is as it was)"
                         : "Assemble stopped: nothing was written");
      break;
  }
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
  save.file_name = proposed_object(list_path);
  if (!s.shell.save_file_dialog(save)) return AssemblyResult::cancelled;
  s.ifo.object_file_path = save.file_name;
  if (!list_file_readable(s, list_path)) return AssemblyResult::stopped;
  return assemble_object_file(s);
}

AssemblyResult batch_assembly(Session& s) {
  if (!list_file_readable(s, s.ifo.list_file_path)) return AssemblyResult::stopped;
  return assemble_object_file(s);
}

bool batch_assemble(Session& s) {
  return batch_assembly(s) != AssemblyResult::not_created;
}

AssemblyResult assemble_object_file(Session& s) {
  FileContext& f = s.app.file;
  if (f.is_open()) f.handle.close();
  const std::string list_path = s.ifo.list_file_path;
  const std::string object_path = s.ifo.object_file_path;

  // A folder named for the VOBs that is none would measure no VOB: a video
  // manager would be written as if it had no menu VOB.
  if (const std::string& dir = s.ifo.assembly.vob_dir; !dir.empty()) {
    if (!is_directory(dir)) {
      file_error(s, "Can not measure the VOB files in " + dir + ": " +
                        (file_exists(dir) ? "it is not a folder" : "there is no such folder") +
                        "; name the folder that holds them");
      return AssemblyResult::stopped;
    }
  }

  // Everything goes into a file beside the target, renamed over it only when
  // complete; a stop before that leaves an existing object file as it was.
  const OutputPolicy inputs = assembly_inputs(list_path, s.ifo.assembly.vob_dir, object_path);
  OutputFile out = OutputFile::create(object_path, inputs);
  if (!out.is_open()) {
    file_error(s, out.message());
    return AssemblyResult::not_created;
  }
  if (!out.note().empty()) s.shell.status(out.note());

  std::optional<IfoSide> side = list_file_side(list_path);
  if (!side) {
    s.shell.message_box(
        "Can not determin the type of IFO to assemble. File name should start with either "
        "VIDEO_TS or VTS_",
        "Unknown file type", MessageType::ok);
    return AssemblyResult::stopped;
  }
  if (!object_fits_list(s, *side, list_path, object_path)) return AssemblyResult::stopped;
  IfoContext c = ifo_context(s);
  if (!load_list_file(c, list_path)) {
    file_error(s, "Can not open " + list_path);
    return AssemblyResult::stopped;
  }

  ByteWriter image;
  IfoAssembly assembled = assemble_ifo(c, *side, object_path, image);
  if (!assembled.done) return AssemblyResult::stopped;
  if (assembled.problems > 0 &&
      !write_despite_problems(s, assembled.problems, list_path, object_path))
    return AssemblyResult::stopped;
  if (!out.write(Bytes(image.data())) || !out.commit()) {
    file_error(s, out.message());
    return AssemblyResult::stopped;
  }
  for (const std::string& line : assembled.left_out) s.app.listing.add_line(line);
  const std::string bup = backup_path(object_path);
  if (s.ifo.assembly.write_backup && !bup.empty()) {
    OutputFile backup = OutputFile::create(bup, inputs);
    if (!backup.note().empty()) s.shell.status(backup.note());
    if (!backup.is_open() || !backup.write(Bytes(image.data())) || !backup.commit()) {
      file_error(s, backup.message() + "; " + path_file_name(object_path) +
                        " was written, its backup is as it was");
      return AssemblyResult::backup_kept;
    }
  }
  return AssemblyResult::written;
}

}  // namespace quillon
