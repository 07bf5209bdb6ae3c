#include "app/file_commands.h"

#include <sys/stat.h>

#include <filesystem>
#include <limits>

#include "app/disc_command.h"
#include "app/ifo_commands.h"
#include "app/recent_files.h"
#include "platform/format.h"
#include "platform/numbers.h"
#include "session/settings.h"
#include "stream/details.h"
#include "stream/hex_display.h"
#include "stream/record_listing.h"
#include "stream/stream_form.h"
#include "stream/sup_listing.h"

namespace quillon {

namespace {

void show_message(Session& s, const std::string& text, const char* caption) {
  s.shell.message_box(text, caption, MessageType::ok);
}

// Where a program stream's scroll bar ends: one page per 16 records, at least one.
std::int32_t last_page(std::uint64_t record_count) {
  std::uint64_t pages = record_count / kPageRecords;
  return pages < 1 ? 1 : static_cast<std::int32_t>(std::min<std::uint64_t>(pages, INT32_MAX));
}

// Back from the hex or details view to the page listing, so that the record
// last shown becomes the bottom line of the page.
void return_to_page(Session& s) {
  FileContext& f = s.app.file;
  if (f.kind == FileKind::ifo) {
    f.current_record = 0;
    list_page(s, 0, kPageRecords);
    // On the line the table or dump was opened from, as a page of records
    // comes back on its record.
    if (f.page_line >= 0) s.app.listing.select(f.page_line);
    f.page_line = -1;
    return;
  }
  // A SUP file's one page is its unit listing.
  if (f.kind == FileKind::sup) {
    list_sup_file(s);
    return;
  }
  if (!f.is_stream()) return;
  const std::uint64_t left = f.current_record;
  if (f.current_record < kPageRecords) {
    f.current_record = kPageRecords;
    list_page(s, 0, kPageRecords);
  } else {
    ++f.current_record;
    list_page(s, f.current_record - kPageRecords, f.current_record);
  }
  // The record left is the one chosen on the page, for the next HEX or Details.
  select_record_line(s, left);
}

// A record number as the file context holds it; one beyond its range names no record.
decltype(FileContext::current_record) record_number(std::uint64_t n) {
  using Record = decltype(FileContext::current_record);
  return n > std::numeric_limits<Record>::max() ? std::numeric_limits<Record>::max()
                                                : static_cast<Record>(n);
}

bool selected_line(Session& s, std::string& line) {
  int sel = s.app.listing.selected();
  if (sel < 0) return false;
  auto text = s.app.listing.text(sel);
  if (!text) return false;
  line = *text;
  return true;
}

}  // namespace

std::uint64_t record_of_line(const std::string& line) {
  const std::int64_t n = parse_decimal(line);
  return n < 0 ? 0 : static_cast<std::uint64_t>(n);
}

void close_file(Session& s) {
  FileContext& f = s.app.file;
  if (f.is_open()) {
    f.handle.close();
    s.app.listing.clear();
  }
}

void open_file_command(Session& s) {
  FileContext& f = s.app.file;
  close_file(s);
  f.directory = s.app.config.default_dir;
  read_setting(s, kPathKey, f.directory);
  FileDialogRecord rec;
  rec.flags = dialog_flags::hide_read_only | dialog_flags::file_must_exist;
  rec.filter = kOpenFilter;
  rec.initial_dir = f.directory;
  if (!s.shell.open_file_dialog(rec)) return;
  open_path(s, rec.file_name, true);
}

void open_path(Session& s, const std::string& path, bool remember) {
  // A folder (the command line, a drop, a recent entry) is a disc.
  if (is_directory(path)) {
    open_disc_folder(s, path, remember);
    return;
  }
  FileContext& f = s.app.file;
  close_file(s);
  s.app.disc = DiscOverview{};
  // The remembered directory and the dialogs' starting place must not depend on
  // the directory the program was started in.
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec || absolute.empty()) absolute = path;
  // A file inside a disc image: the dialogs start, and the outputs they
  // propose go, beside the image, since nothing is written into it.
  auto through = split_image_path(absolute);
  if (remember) write_setting(s, through ? through->image : absolute, kPathKey);
  f.path = path;
  f.directory = path_directory(through ? through->image : absolute);
  f.file_name = path_file_name(path);
  load_file(s);
  if (remember && f.is_open() && f.kind != FileKind::none) remember_recent_file(s, absolute);
}

void load_file(Session& s) {
  FileContext& f = s.app.file;
  f.kind = kind_of_path(f.path);
  s.stream.encrypted_reported = false;
  f.hex_mode = false;
  f.details_mode = false;
  f.page_line = -1;
  f.thumb_moved = false;
  f.record_count = 0;
  f.current_record = 0;
  f.thumb_position = 0;
  // Opening a FIFO would wait for a writer and a device may never end: only
  // regular files are read.
  struct stat st {};
  if (::stat(f.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    show_message(s, format("Can not open %s: it is not a regular file", f.path.c_str()),
                 "File selection error!");
    return;
  }
  std::string why;
  f.handle = InputFile::open(f.path, why);
  if (!f.is_open()) {
    show_message(s, why.empty() ? format("Can not open %s", f.path.c_str()) : why,
                 "File selection error!");
    return;
  }
  switch (f.kind) {
    case FileKind::none:
      show_message(
          s, format("This file type, %s, is unknown or not currently supported", f.path.c_str()),
          "File selection error!");
      return;
    case FileKind::vob:
    case FileKind::m2p: {
      std::uint64_t length = f.handle.length();
      f.record_count = length / kRecordSize;
      if (length == 0) {
        show_message(s, format("Selected file %s holds no records", f.path.c_str()),
                     "File format error!");
        return;
      }
      // Another kind of file would list as a page of illegal records with made-up clocks.
      if (std::string not_ps = stream_form_problem(f.handle, f.path); !not_ps.empty()) {
        f.handle.close();
        show_message(s, not_ps, "File format error!");
        return;
      }
      if (length % kRecordSize != 0)
        show_message(s, format("Selected VOB file %s has illegal length", f.path.c_str()),
                     "File format error!");
      list_page(s, 0, kPageRecords);
      s.app.scroll.shown = true;
      s.app.scroll.set_range(1, last_page(f.record_count));
      f.current_record = kPageRecords;
      f.thumb_position = 1;
      s.app.scroll.set_thumb(1);
      return;
    }
    case FileKind::ifo:
      list_page(s, 0, kPageRecords);
      s.app.scroll.shown = true;
      s.app.scroll.set_range(1, 1);
      f.current_record = kPageRecords;
      return;
    case FileKind::sup:
      list_sup_file(s);
      s.app.scroll.shown = true;
      s.app.scroll.set_range(1, 1);
      f.current_record = kPageRecords;
      return;
  }
}

bool list_page(Session& s, std::uint64_t first, std::uint64_t last) {
  if (s.app.file.kind == FileKind::ifo) {
    s.app.listing.clear();
    if (last > first) show_ifo_contents(s);
    return true;
  }
  return list_stream_records(s, first, last);
}

bool list_page_json(Session& s, std::uint64_t first, std::uint64_t last) {
  return list_stream_records(s, first, last, RecordForm::json);
}

std::uint64_t records_with_bytes(const FileContext& f) {
  std::uint64_t length = f.handle.length();
  if (!f.is_stream()) return length > 0 ? 1 : 0;
  return length / kRecordSize + (length % kRecordSize ? 1 : 0);
}

void show_current_view(Session& s) {
  FileContext& f = s.app.file;
  if (f.hex_mode)
    hex_display(s, false);
  else if (f.details_mode)
    show_details(s);
  else
    list_page(s, f.current_record - kPageRecords, f.current_record);
  s.app.scroll.set_thumb(f.thumb_position);
}

void on_vertical_scroll(Session& s, ScrollCode code, std::int32_t position) {
  FileContext& f = s.app.file;
  ScrollBar& bar = s.app.scroll;
  // IFO and SUP files have no records to page through; their one page (or a
  // table's details) stays as it is rather than being shown as stream records.
  if (!f.is_stream()) return;
  switch (code) {
    case ScrollCode::thumb_position:
      // The whole position: a bar of more than 65,535 pages reaches its end.
      f.thumb_position = position;
      bar.set_thumb(f.thumb_position);
      f.thumb_moved = true;
      return;
    case ScrollCode::end_scroll: {
      if (!f.thumb_moved) return;
      f.thumb_moved = false;
      std::int64_t rec = std::int64_t{16} * f.thumb_position;
      f.current_record = rec < 16 ? 16u : static_cast<std::uint64_t>(rec);
      show_current_view(s);
      return;
    }
    case ScrollCode::line_down:
      if (f.current_record >= f.record_count) return;
      // The hex and details views step onto the next record only where the file has bytes.
      if ((f.hex_mode || f.details_mode) && f.current_record + 1 >= records_with_bytes(f)) return;
      f.thumb_position = bar.thumb;
      ++f.current_record;
      if (f.current_record % kPageRecords == 0) ++f.thumb_position;
      show_current_view(s);
      return;
    case ScrollCode::line_up: {
      // A page ends before its current record; the hex and details views show theirs,
      // down to the file's first.
      const bool one = f.hex_mode || f.details_mode;
      if (f.current_record <= (one ? 0u : kPageRecords)) return;
      f.thumb_position = bar.thumb;
      --f.current_record;
      if ((f.current_record + (one ? 1 : 0)) % kPageRecords == 0 && f.thumb_position > 1)
        --f.thumb_position;
      show_current_view(s);
      return;
    }
    case ScrollCode::page_down:
      if (f.current_record + kPageRecords >= f.record_count) return;
      f.thumb_position = bar.thumb + 1;
      f.current_record = static_cast<std::uint64_t>(16 * std::int64_t{f.thumb_position});
      show_current_view(s);
      return;
    case ScrollCode::page_up:
      if (f.current_record <= kPageRecords) return;
      f.thumb_position = bar.thumb - 1 < 1 ? 1 : bar.thumb - 1;
      f.current_record = static_cast<std::uint64_t>(16 * std::int64_t{f.thumb_position});
      show_current_view(s);
      return;
  }
}

void hex_command(Session& s) {
  FileContext& f = s.app.file;
  if (s.app.disc.shown) {
    s.shell.status(
        "HEX dumps a record of an open file: on the disc overview, Details on a title, chapter "
        "or cell line opens its VOB");
    return;
  }
  if (!f.is_open()) {
    s.shell.status("HEX dumps a record of an open file, and none is open: open a file first");
    return;
  }
  if (f.details_mode) return;
  if (!f.hex_mode) {
    std::string line;
    if (!selected_line(s, line)) {
      s.shell.status("HEX dumps the record of the selected line: select a line first");
      return;
    }
    if (f.kind == FileKind::ifo) f.page_line = s.app.listing.selected();
    show_hex_of_record(s, record_of_line(line));
    return;
  }
  f.hex_mode = false;
  return_to_page(s);
}

void details_command(Session& s) {
  FileContext& f = s.app.file;
  if (s.app.disc.shown) {
    open_disc_line(s);
    return;
  }
  if (!f.is_open()) {
    s.shell.status("Details decodes a line of an open file, and none is open: open a file first");
    return;
  }
  if (f.hex_mode) {
    // An IFO or SUP file has no records to decode: Details leaves the dump for
    // its page, as HEX does.
    if (f.kind == FileKind::ifo || f.kind == FileKind::sup) hex_command(s);
    return;
  }
  if (f.details_mode) {
    f.details_mode = false;
    return_to_page(s);
    return;
  }
  std::string line;
  if (!selected_line(s, line)) {
    s.shell.status("Details decodes the selected line: select a line first");
    return;
  }
  if (line.size() > 127) line.resize(127);
  if (f.kind == FileKind::ifo) {
    const int from = s.app.listing.selected();
    if (show_ifo_table_details(s, line)) {
      f.details_mode = true;
      f.page_line = from;
    }
    return;
  }
  show_details_of_record(s, record_of_line(line));
}

void show_hex_of_record(Session& s, std::uint64_t record) {
  s.app.file.current_record = record_number(record);
  hex_display(s, false);
  s.app.file.hex_mode = true;
}

void show_details_of_record(Session& s, std::uint64_t record) {
  s.app.file.current_record = record_number(record);
  show_details(s);
  s.app.file.details_mode = true;
}

void select_record_line(Session& s, std::uint64_t record) {
  Listing& listing = s.app.listing;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    auto text = listing.text(static_cast<int>(i));
    // Record lines begin with their number; the picture lines under them with a blank.
    if (text && !text->empty() && (*text)[0] >= '0' && (*text)[0] <= '9' &&
        record_of_line(*text) == record) {
      listing.select(static_cast<int>(i));
      return;
    }
  }
}

bool contents_page_shown(Session& s) {
  const FileContext& f = s.app.file;
  if (!f.is_open() || f.kind != FileKind::ifo || f.hex_mode || f.details_mode) return false;
  auto first = s.app.listing.text(0);
  return first && (first->starts_with("VMGI_MAT") || first->starts_with("VTSI_MAT"));
}

void clear_command(Session& s) {
  s.app.disc.shown = false;
  s.app.listing.clear();
}

}  // namespace quillon
