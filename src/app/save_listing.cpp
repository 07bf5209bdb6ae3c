#include "app/save_listing.h"

#include <unistd.h>

#include "app/written.h"
#include "platform/file.h"
#include "platform/format.h"
#include "platform/output_file.h"

namespace quillon {

namespace {

// Lines go out in blocks so a listing of any length costs one write per block.
constexpr std::size_t kBlockBytes = 64 * 1024;
constexpr const char* kFileSystemError = "File system error!";

bool write_lines(OutputFile& out, const std::vector<std::string>& lines) {
  std::string block;
  block.reserve(kBlockBytes + 1024);
  for (const std::string& line : lines) {
    block += line;
    block += "\r\n";
    if (block.size() >= kBlockBytes) {
      if (!out.write(block)) return false;
      block.clear();
    }
  }
  return block.empty() || out.write(block);
}

}  // namespace

void save_listing_command(Session& s) {
  FileDialogRecord rec;
  rec.flags = dialog_flags::hide_read_only | dialog_flags::path_must_exist;
  rec.filter = kTextFilter;
  rec.initial_dir = s.app.config.default_dir;
  // Named after the open file, beside it where that folder can be written.
  const FileContext& f = s.app.file;
  if (f.is_open() && !f.file_name.empty()) {
    const std::string& name = f.file_name;
    const std::size_t dot = name.rfind('.');
    rec.file_name = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".txt";
    if (!f.directory.empty() && ::access(f.directory.c_str(), W_OK) == 0)
      rec.initial_dir = f.directory;
  }
  // An open dialog that allows new names; the question about replacing is ours.
  if (!s.shell.open_file_dialog(rec)) return;
  const std::string path = rec.file_name;
  if (path.empty()) return;

  // The checks come before the question: a target that cannot be written is
  // reported at once, not after Yes. The open file is never saved over.
  OutputPolicy policy;
  policy.add_input(s.app.file.handle, s.app.file.path);
  OutputFile out = OutputFile::create(path, policy);
  if (!out.is_open()) {
    s.shell.message_box(out.message(), kFileSystemError, MessageType::ok);
    return;
  }
  if (!out.note().empty()) s.shell.status(out.note());
  if (out.existed() && s.shell.message_box("Overwrite this file?", "File exists!",
                                           MessageType::yes_no) != Answer::yes)
    return;

  Listing& listing = s.app.listing;
  const std::vector<std::string>& lines = listing.lines();
  // Written beside the target and renamed over it, so a failure part way
  // leaves an existing file as it was.
  if (!write_lines(out, lines) || !out.commit()) {
    s.shell.message_box(out.message(), kFileSystemError, MessageType::ok);
    return;
  }
  if (!lines.empty()) listing.select(static_cast<int>(lines.size()) - 1);
  say_written(s, format("Save As Text wrote %zu lines to", lines.size()), path);
}

}  // namespace quillon
