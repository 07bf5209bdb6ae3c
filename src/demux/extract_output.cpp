#include "demux/extract_output.h"

#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/format.h"
#include "stream/hex_display.h"
#include "stream/sector.h"

namespace quillon {

namespace {

constexpr const char* kFileSystemError = "File system error!";

// The same file by any name: the directory resolved, the name as given.
std::string canonical_output_path(const std::string& path) {
  std::string dir = path_directory(path);
  if (dir.empty()) dir = ".";
  char resolved[PATH_MAX];
  if (::realpath(dir.c_str(), resolved) == nullptr) return path;
  std::string out = resolved;
  if (out != "/") out += '/';
  return out + path_file_name(path);
}

bool same_file(const std::string& path, const File& f) {
  struct stat a {
  }, b{};
  return f.is_open() && ::stat(path.c_str(), &a) == 0 && ::fstat(f.fd(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

ExtractOutput::~ExtractOutput() {
  close();
}

bool ExtractOutput::open(const std::string& path, std::size_t buffer_size) {
  close();
  path_ = path;
  failed_ = false;
  used_ = 0;
  buf_.resize(buffer_size);
  out_ = OutputFile::create(path);
  if (!out_.is_open()) return false;
  file_ = &out_.file();
  return true;
}

bool ExtractOutput::flush() {
  if (used_ > 0 && !failed_ && !file_->write(Bytes(buf_.data(), used_))) failed_ = true;
  used_ = 0;
  return !failed_;
}

bool ExtractOutput::write(Bytes data) {
  if (!file_ || failed_) return false;
  if (used_ + data.size() > buf_.size()) {
    if (!flush()) return false;
    if (data.size() >= buf_.size()) {
      if (!file_->write(data)) failed_ = true;
      return !failed_;
    }
  }
  std::memcpy(buf_.data() + used_, data.data(), data.size());
  used_ += data.size();
  return true;
}

bool ExtractOutput::patch_le32(std::uint64_t offset, std::uint32_t value) {
  if (!file_ || !flush()) return false;
  const std::uint8_t b[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  std::uint64_t end = file_->tell();
  if (!file_->seek(offset) || !file_->write(Bytes(b, 4)) || !file_->seek(end)) failed_ = true;
  return !failed_;
}

bool ExtractOutput::close() {
  if (!file_) return true;
  bool ok = flush();
  // What was written replaces an old file; after a failed write the old one
  // stays, and a new one keeps what it got.
  if (ok)
    ok = out_.commit();
  else
    out_.keep_partial();
  file_ = nullptr;
  buf_ = {};
  return ok;
}

RecordScan::RecordScan(Session& s, const std::string& title) : s_(s) {
  const FileContext& f = s.app.file;
  struct stat st {};
  std::uint64_t length = f.is_open() ? f.handle.length() : 0;
  try_map_ =
      s.demux.map_input && f.is_open() && ::fstat(f.handle.fd(), &st) == 0 && S_ISREG(st.st_mode);
  mapped_length_ = length;
  total_records_ = (length + kRecordSize - 1) / kRecordSize;
  s.shell.progress_begin(title, total_records_);
}

RecordScan::~RecordScan() {
  unmap_window();
  s_.shell.progress_end();
}

void RecordScan::unmap_window() {
  if (map_) ::munmap(map_, map_size_);
  map_ = nullptr;
  map_size_ = 0;
}

bool RecordScan::map_window() {
  unmap_window();
  if (next_address_ >= mapped_length_) return false;
  std::size_t len = static_cast<std::size_t>(
      std::min<std::uint64_t>(kScanWindowRecords * kRecordSize, mapped_length_ - next_address_));
  void* p = ::mmap(nullptr, len, PROT_READ, MAP_PRIVATE | MAP_POPULATE, s_.app.file.handle.fd(),
                   static_cast<off_t>(next_address_));
  if (p == MAP_FAILED) return false;
  // Populated read-only, then writable: only a page written to (the LPCM swap) is copied.
  if (::mprotect(p, len, PROT_READ | PROT_WRITE) != 0) {
    ::munmap(p, len);
    return false;
  }
  map_ = p;
  map_size_ = len;
  block_data_ = static_cast<std::uint8_t*>(p);
  block_address_ = next_address_;
  block_size_ = len;
  block_pos_ = 0;
  next_address_ += len;
  return true;
}

bool RecordScan::fill() {
  const FileContext& f = s_.app.file;
  if (!f.is_open()) {
    at_end_ = true;
    return false;
  }
  if (try_map_) {
    if (map_window()) return true;
    // Past the length the scan began with, or not mappable: read from here on.
    try_map_ = false;
    unmap_window();
  }
  if (block_.empty()) block_.resize(kScanBlockRecords * kRecordSize);
  long long n = f.handle.read_at(next_address_, block_);
  if (n < 0) {
    read_failed_ = true;
    address_ = next_address_;
    return false;
  }
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  block_data_ = block_.data();
  block_address_ = next_address_;
  block_size_ = static_cast<std::size_t>(n);
  block_pos_ = 0;
  next_address_ += block_size_;
  return true;
}

bool RecordScan::next() {
  if (cancelled_ || read_failed_ || at_end_) return false;
  if (records_done_ >= next_step_) {
    next_step_ += kProgressStepRecords;
    if (!s_.shell.progress_step(records_done_)) {
      cancelled_ = true;
      return false;
    }
  }
  if (block_pos_ >= block_size_ && !fill()) {
    if (at_end_) s_.shell.progress_step(records_done_);
    return false;
  }
  std::size_t n = std::min<std::size_t>(kRecordSize, block_size_ - block_pos_);
  record_ = std::span<std::uint8_t>(block_data_ + block_pos_, n);
  address_ = block_address_ + block_pos_;
  block_pos_ += n;
  ++records_done_;
  type_ = get_sector_type(record_, s_.stream);
  return true;
}

void report_illegal_record(Session& s, std::uint64_t address, std::uint32_t type, Bytes record) {
  Listing& out = s.app.listing;
  std::uint64_t number = address / kRecordSize;
  out.add_line("Illegal sector type, aborting extract operation!");
  out.add_linef("Error at: offset %llu sector number %llu",
                static_cast<unsigned long long>(address), static_cast<unsigned long long>(number));
  out.add_linef("Sector type found by get_sector_type: %02x %d", type, static_cast<int>(type));
  out.add_line("Sector data:");
  s.app.file.current_record =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(number, UINT32_MAX));
  // The record as it was read, so a file of any kind shows the bytes that were judged.
  hex_dump_lines(out, s.app.file.current_record, address, record);
  s.demux.illegal_record_reported = true;
}

std::optional<std::string> choose_output_file(Session& s, const std::string& filter,
                                              const std::string& default_name) {
  FileDialogRecord rec;
  rec.flags = dialog_flags::hide_read_only | dialog_flags::file_must_exist;
  rec.filter = filter;
  rec.file_name = default_name;
  if (!s.shell.save_file_dialog(rec)) return std::nullopt;
  return rec.file_name;
}

bool create_output_file(Session& s, const std::string& path, ExtractOutput& out,
                        std::size_t buffer_size, Cursor previous_cursor) {
  std::string problem;
  std::string canonical = canonical_output_path(path);
  bool exists = file_exists(path);
  if (exists && same_file(path, s.app.file.handle)) {
    problem = format("Can not create %s: it is the file being extracted", path.c_str());
  } else if (std::find(s.demux.run_outputs.begin(), s.demux.run_outputs.end(), canonical) !=
             s.demux.run_outputs.end()) {
    problem = format("Can not create %s: this extraction has written it already", path.c_str());
  } else if (exists && s.demux.keep_existing_files) {
    problem = format("Can not create %s: the file exists and is kept", path.c_str());
    s.demux.existing_file_kept = true;
  } else if (!out.open(path, buffer_size)) {
    problem = format("Can not create %s", path.c_str());
  }
  if (problem.empty()) {
    s.demux.run_outputs.push_back(canonical);
    return true;
  }
  s.demux.file_error_reported = true;
  s.shell.message_box(problem, kFileSystemError, MessageType::ok);
  s.shell.set_cursor(previous_cursor);
  return false;
}

void report_write_failure(Session& s, const std::string& path, Cursor previous_cursor) {
  s.demux.file_error_reported = true;
  s.shell.message_box(format("Can not write %s", path.c_str()), kFileSystemError, MessageType::ok);
  s.shell.set_cursor(previous_cursor);
}

void report_read_failure(Session& s, std::uint64_t address) {
  s.demux.file_error_reported = true;
  s.shell.message_box(format("Can not read %s at offset %llu", s.app.file.path.c_str(),
                             static_cast<unsigned long long>(address)),
                      kFileSystemError, MessageType::ok);
}

std::string numbered_base_name(const std::string& chosen_path) {
  if (path_file_name(chosen_path).size() < 4) return chosen_path;
  return chosen_path.substr(0, chosen_path.size() - 4);
}

}  // namespace quillon
