#include "app/extract_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <utility>

#include "app/ifo_commands.h"
#include "app/title_extract_command.h"
#include "app/written.h"
#include "demux/extract.h"
#include "demux/extract_output.h"
#include "dvd/stream_kinds.h"
#include "dvd/vob_name.h"
#include "platform/format.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "session/settings.h"

namespace quillon {

namespace {

bool any_stream(const ExtractChoices& c) {
  return c.audio || c.video || c.stills || c.subpictures;
}

// The names a kind writes in a folder: audioNN.AC3/.DTS/.MPA/.WAV, video.M2V,
// stillsNNNN.m2v, subpictureSSNNNN.SUP.
bool is_output_name(const ExtractChoices& c, const std::string& name) {
  static const std::regex audio("audio[0-9]{2}\\.(AC3|DTS|MPA|WAV)");
  static const std::regex stills("stills[0-9]{4,}\\.m2v");
  static const std::regex subpicture("subpicture[0-9]{6,}\\.(SUP|sup)");
  return (c.audio && std::regex_match(name, audio)) || (c.video && name == "video.M2V") ||
         (c.stills && std::regex_match(name, stills)) ||
         (c.subpictures && std::regex_match(name, subpicture));
}

}  // namespace

std::string extract_plan_question(const std::string& head, const std::vector<std::string>& names,
                                  const std::vector<std::string>& existing) {
  std::string plan = head + "\n";
  for (const std::string& line : names) plan += "    " + line + "\n";
  if (!existing.empty()) {
    plan += format("\n%zu file(s) there may be replaced:", existing.size());
    for (std::size_t i = 0; i < existing.size() && i < 8; ++i) plan += " " + existing[i];
    if (existing.size() > 8) plan += " ...";
    plan += "\n";
  }
  return plan + "\nGo on?";
}

void say_what_was_extracted(Session& s, const std::string& folder) {
  std::uint64_t total = 0;
  std::size_t files = 0;
  std::string first;
  std::vector<std::string> written = s.demux.run_outputs;
  written.insert(written.end(), s.demux.run_partials.begin(), s.demux.run_partials.end());
  for (const std::string& path : written) {
    if (!file_exists(path)) continue;
    ++files;
    total += written_size(path);
    if (first.empty()) first = path_file_name(path);
  }
  if (files == 0) {
    s.shell.status(s.demux.stopped ? "Extract was cancelled: nothing was written"
                                   : "Extract wrote nothing: the file holds none of the "
                                     "streams chosen");
    return;
  }
  const std::string what = files == 1 ? first : format("%zu files (%s, ...)", files, first.c_str());
  s.shell.written(format("Extract %s %s, %s, into %s", s.demux.stopped ? "stopped; wrote" : "wrote",
                         what.c_str(), size_text(total).c_str(), folder.c_str()));
}

std::vector<std::string> extract_choice_labels() {
  return {"Audio to *.M2A, *.MPA, *.AC3 or *.WAV",
          "Video to *.M2V or *.MPV",
          "MPEG Stills",
          "Sub-Pictures",
          "Disassemble *.IFO file to *.INI file",
          "Annotate the *.INI file: comments in words beside the coded values"};
}

std::vector<std::string> planned_output_names(const ExtractChoices& c) {
  std::vector<std::string> out;
  if (c.audio)
    out.push_back("audioNN.AC3, .DTS, .MPA or .WAV: one file per audio stream (NN its number)");
  if (c.video) out.push_back("video.M2V: the video");
  if (c.stills) out.push_back("stillsNNNN.m2v: one file per MPEG still, from stills0001.m2v on");
  if (c.subpictures)
    out.push_back(
        "subpictureSSNNNN.SUP: one file per sub-picture unit (SS its stream, NNNN the unit)");
  return out;
}

std::vector<std::string> existing_outputs(const ExtractChoices& c, const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (is_output_name(c, name)) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void extract_into_folder(Session& s, const ExtractChoices& c, const std::string& folder_in) {
  std::string folder = folder_in;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!any_stream(c)) return;
  std::uint64_t bytes = s.app.file.is_open() ? s.app.file.handle.length() : 0;
  for (const JoinedInput& j : s.demux.joined_inputs) bytes += j.file.length();
  if (s.demux.memory_input) bytes = s.demux.memory_input->length();
  const std::uint64_t records = (bytes + kRecordSize - 1) / kRecordSize;

  s.demux.output_folder = folder;
  // One scan for all the kinds, under the run's one progress.
  s.demux.run_progress = true;
  s.shell.progress_begin("Extracting", records);
  if (!s.demux.stopped && !(s.demux.stop_request && *s.demux.stop_request)) extract_streams(s, c);
  // What a run that failed part way finished is kept, named as a title run names it.
  if (run_incomplete(s.demux))
    if (std::string kept = kept_whole_line(s.demux); !kept.empty()) s.app.listing.add_line(kept);
  s.shell.progress_end();
  s.demux.run_progress = false;
  s.demux.output_folder.clear();
}

void extract_command(Session& s) {
  FileContext& f = s.app.file;
  if (s.app.disc.shown) {
    extract_title_command(s);
    return;
  }
  if (!f.is_open()) {
    s.shell.status(
        "Extract works on an open file: open a .VOB file (or an .IFO file to "
        "disassemble) first");
    return;
  }
  ExtractChoices& c = s.demux.choices;
  c = ExtractChoices{};
  std::vector<std::string> labels = extract_choice_labels();
  // Every box starts unchecked, whatever the last run chose.
  std::vector<bool> checked(labels.size(), false);
  if (!s.shell.choose(kExtractDialogTitle, labels, checked)) return;
  checked.resize(labels.size(), false);
  c.audio = checked[0];
  c.video = checked[1];
  c.stills = checked[2];
  c.subpictures = checked[3];
  // Annotate asks for the disassembly it describes.
  c.ifo_annotation = checked[5];
  c.ifo_disassembly = checked[4] || c.ifo_annotation;
  s.demux.start_run();
  if (any_stream(c)) {
    // Every question comes before the scan: the folder, then the names it gets.
    // Cancel, No or a stopped run ends the whole choice, the disassembly with it.
    std::string folder = f.directory;
    read_setting(s, kExtractFolderKey, folder);
    if (!s.shell.choose_folder("Extract into folder", folder)) return;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::string plan = extract_plan_question(
        "Extract into " + folder + ":", planned_output_names(c), existing_outputs(c, folder));
    if (s.shell.message_box(plan, "Extract", MessageType::yes_no) != Answer::yes) return;
    write_setting(s, folder + "/", kExtractFolderKey);
    s.demux.keep_existing_files = false;
    extract_into_folder(s, c, folder);
    say_what_was_extracted(s, folder);
    if (s.demux.stopped) return;
  }
  if (!c.ifo_disassembly) return;
  s.ifo.annotate_list_file = c.ifo_annotation;
  disassemble_command(s);
}

namespace {

// Regular files only: a FIFO or a device would block the read or never end.
std::string not_a_file(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};  // the open says why
  if (S_ISREG(st.st_mode)) return {};
  if (S_ISDIR(st.st_mode)) return path + " is a directory, not a program stream file";
  if (S_ISFIFO(st.st_mode)) return path + " is a FIFO; only regular files can be extracted";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    return path + " is a device; only regular files can be extracted";
  return path + " is not a regular file";
}

// Which bytes a part is: its file, or for a file inside a disc image the image
// and where in it the file lies.
std::optional<std::pair<FileIdentity, std::uint64_t>> part_identity(const std::string& path) {
  if (auto id = identity_of(path)) return std::pair{*id, std::uint64_t{0}};
  std::string why;
  InputFile f = InputFile::open(path, why);
  if (!f.is_open() || f.length() == 0) return std::nullopt;
  auto id = identity_of(f.container());
  if (!id) return std::nullopt;
  return std::pair{*id, f.container_offset()};
}

bool is_menu_vob(const std::string& path) {
  auto name = parse_vob_name(path_file_name(path));
  return name && name->holds_menus();
}

}  // namespace

std::string extract_inputs_problem(const std::vector<std::string>& inputs) {
  std::vector<std::pair<FileIdentity, std::uint64_t>> seen;
  for (const std::string& in : inputs) {
    std::string why = not_a_file(in);
    if (!why.empty()) return why;
    if (inputs.size() > 1 && is_menu_vob(in))
      return in +
             " holds menus, not part of a title: it is never read as one stream with other "
             "VOB files";
    // A part named twice (or through a link) would put its streams twice into every output.
    auto id = part_identity(in);
    if (!id) continue;
    if (std::find(seen.begin(), seen.end(), *id) != seen.end())
      return in + " is named twice: each part of a title is read once";
    seen.push_back(*id);
  }
  return {};
}

std::string part_order_warning(const std::vector<std::string>& inputs) {
  for (std::size_t i = 1; i < inputs.size(); ++i) {
    auto a = parse_vob_name(path_file_name(inputs[i - 1]));
    auto b = parse_vob_name(path_file_name(inputs[i]));
    if (a && b && a->title_set != b->title_set)
      return format(
          "the parts are of different title sets (%s of title set %d, %s of title set %d); "
          "they are read as one stream",
          path_file_name(inputs[i - 1]).c_str(), a->title_set, path_file_name(inputs[i]).c_str(),
          b->title_set);
    if (!a || !b || a->part < b->part) continue;
    return "the parts are not in the order of their numbers (" + path_file_name(inputs[i - 1]) +
           " before " + path_file_name(inputs[i]) + "); they are read in the order given";
  }
  return {};
}

namespace {

// SDDS is classified but never written.
bool extractable(const StreamKindRow& r) {
  return r.kind != StreamKind::sdds;
}

}  // namespace

std::optional<std::uint8_t> parse_stream_id(const std::string& text) {
  std::string t = text;
  unsigned long v = 0;
  char* end = nullptr;
  if (t.size() > 2 && (t[0] == 'i' || t[0] == 'I') && t[1] == ':') {
    // As ffmpeg's -map takes it (0:i:0x80, 0:i:128): a C number.
    t = t.substr(2);
    if (t.empty() || t.size() > 5 || !std::isxdigit(static_cast<unsigned char>(t[0])))
      return std::nullopt;
    v = std::strtoul(t.c_str(), &end, 0);
  } else {
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
    if (t.empty() || t.size() > 3 || !std::isxdigit(static_cast<unsigned char>(t[0])))
      return std::nullopt;
    v = std::strtoul(t.c_str(), &end, 16);
  }
  if (*end != '\0') return std::nullopt;
  // ffprobe names a stream of its own (not a sub-stream) 0x100 + its id: 0x1c0.
  bool as_pes_id = v > 0xFF;
  if (as_pes_id && (v >> 8) != 1) return std::nullopt;
  const StreamKindRow* r = any_stream_kind(static_cast<std::uint8_t>(v & 0xFF));
  if (!r || !extractable(*r) || (as_pes_id && r->private_stream)) return std::nullopt;
  return static_cast<std::uint8_t>(v & 0xFF);
}

std::string extractable_stream_ranges() {
  std::vector<std::string> ranges;
  for (const StreamKindRow& r : kStreamKinds)
    if (extractable(r))
      ranges.push_back(format("0x%02X-0x%02X (%s)", r.first_id, r.last_id, r.label));
  std::string out;
  for (std::size_t i = 0; i < ranges.size(); ++i)
    out += (i == 0 ? "" : i + 1 == ranges.size() ? " or " : ", ") + ranges[i];
  return out;
}

}  // namespace quillon
