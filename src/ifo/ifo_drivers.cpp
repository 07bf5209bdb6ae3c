#include "ifo/ifo_drivers.h"

#include <cctype>
#include <filesystem>

#include "ifo/ifo_tables.h"
#include "ifo/list_file.h"
#include "ifo/values.h"
#include "ifo/vmgi_mat.h"
#include "ifo/vob_files.h"
#include "ifo/vtsi_mat.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/output_file.h"
#include "platform/profile_file.h"

namespace quillon {

namespace {

// The disassembly walks the first lines of the contents page; a page has at most 12.
constexpr int kDisassemblyLines = 30;

bool is_digit(const std::string& s, std::size_t i) {
  return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
}

void file_error(Session& s, const std::string& text) {
  s.shell.message_box(text, "File system error!", MessageType::ok);
}

// What an assembly reads: the list file, and the video object files it measures
// beside the object file. None of them may be the object file.
OutputPolicy assembly_inputs(const std::string& list_path, const std::string& object_path) {
  OutputPolicy policy;
  policy.add_input(list_path);
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(object_directory(object_path), ec))
    if (iends_with(e.path().filename().string(), ".vob")) policy.add_input(e.path().string());
  return policy;
}

}  // namespace

int show_ifo_contents(Session& s) {
  IfoSide side;
  if (read_vtsi_mat(s)) {
    side = IfoSide::vts;
  } else if (read_vmgi_mat(s)) {
    side = IfoSide::vmg;
  } else {
    s.app.listing.add_linef("Illegal IFO file starte code %s",
                            field_string_text(Bytes(s.ifo.vmgi_mat).first(12)).c_str());
    return 0;
  }
  for (const IfoTable& t : ifo_tables())
    if (t.side == side) show_table_header(s, t);
  return 1;
}

bool show_ifo_table_details(Session& s, const std::string& line) {
  const IfoTable* t = table_of_line(line);
  if (!t || !t->view) return false;
  t->view(s);
  return true;
}

void disassemble_tables(Session& s) {
  Listing& l = s.app.listing;
  for (int i = 0; i < kDisassemblyLines; ++i) {
    if (!l.select(i)) break;
    auto line = l.text(i);
    if (!line) break;
    for (const IfoTable& t : ifo_tables())
      if (t.disassemble &&
          line->compare(0, std::char_traits<char>::length(t.prefix), t.prefix) == 0)
        t.disassemble(s);
  }
}

void disassemble_page(Session& s, const std::string& list_path) {
  start_list_file(s, list_path);
  disassemble_tables(s);
  // Only a page that started a list file writes one: on any other page the
  // file of that name is left alone.
  if (s.ifo.list_file.empty()) return;
  if (OutputResult saved = save_list_file(s); !saved) file_error(s, saved.message);
}

bool is_legal_list_file_name(const std::string& name) {
  if (istarts_with(name, "video_ts")) return true;
  return istarts_with(name, "vts_") && is_digit(name, 4) && is_digit(name, 5) && is_digit(name, 7);
}

AssemblyResult assemble_object_file(Session& s) {
  FileContext& f = s.app.file;
  if (f.is_open()) f.handle.close();
  const std::string list_path = s.ifo.list_file_path;
  const std::string object_path = s.ifo.object_file_path;

  // Everything goes into a file beside the target, renamed over it only when
  // complete; a stop before that leaves an existing object file as it was.
  OutputFile out = OutputFile::create(object_path, assembly_inputs(list_path, object_path));
  if (!out.is_open()) {
    file_error(s, out.message());
    return AssemblyResult::not_created;
  }

  std::string name = path_file_name(list_path);
  IfoSide side;
  if (istarts_with(name, "vts")) {
    side = IfoSide::vts;
  } else if (istarts_with(name, "video_ts")) {
    side = IfoSide::vmg;
  } else {
    s.shell.message_box(
        "Can not determin the type of IFO to assemble. File name should start with either "
        "VIDEO_TS or VTS_",
        "Unknown file type", MessageType::ok);
    return AssemblyResult::stopped;
  }
  if (!load_list_file(s, list_path)) {
    file_error(s, "Can not open " + list_path);
    return AssemblyResult::stopped;
  }

  run_table_readers(s, side);
  bool done = side == IfoSide::vts ? assemble_vts_ifo(s, out.file(), object_path)
                                   : assemble_vmg_ifo(s, out.file(), object_path);
  if (!done) return AssemblyResult::stopped;
  if (!out.commit()) {
    file_error(s, out.message());
    return AssemblyResult::stopped;
  }
  return AssemblyResult::written;
}

}  // namespace quillon
