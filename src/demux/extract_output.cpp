#include "demux/extract_output.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/format.h"
#include "stream/hex_display.h"
#include "stream/sector.h"
#include "stream/stream_form.h"

namespace quillon {

namespace {

constexpr const char* kFileSystemError = "File system error!";
constexpr std::size_t kCopyBytes = 64 * 1024;
// Blocks at least this large are read ahead on the reading thread.
constexpr std::size_t kReadAheadBytes = 128 * 1024;
constexpr std::size_t kMostPending = 512;  // below IOV_MAX
constexpr std::uint64_t kOverrunLines = 5;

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

unsigned long long ull(std::uint64_t v) {
  return static_cast<unsigned long long>(v);
}

}  // namespace

ExtractOutput::~ExtractOutput() {
  // What is held by reference may point into a scan that has ended.
  pending_.clear();
  if (open_) close(false);
}

bool ExtractOutput::open(const std::string& path, const OutputPolicy& policy,
                         std::map<std::string, std::vector<std::uint8_t>>* memory) {
  if (open_) close(false);
  path_ = path;
  failed_ = false;
  failure_reported = false;
  reason_.clear();
  pending_.clear();
  copies_.clear();  // made on the first copy: most outputs are written by reference
  copies_used_ = 0;
  written_ = 0;
  memory_ = memory;
  memory_bytes_.clear();
  if (!memory_) {
    out_ = OutputFile::create(path, policy);
    if (!out_.is_open()) return false;
    // An interrupt that the front end does not turn into a Cancel still keeps
    // what a new file got; an existing file stays as it was.
    out_.keep_partial_on_interrupt(true);
  }
  open_ = true;
  return true;
}

bool ExtractOutput::write_pending() {
  if (pending_.empty()) return !failed_;
  if (failed_) {
    pending_.clear();
    copies_used_ = 0;
    return false;
  }
  if (memory_) {
    for (const iovec& v : pending_) {
      const auto* p = static_cast<const std::uint8_t*>(v.iov_base);
      memory_bytes_.insert(memory_bytes_.end(), p, p + v.iov_len);
    }
    written_ = memory_bytes_.size();
  } else {
    int fd = out_.file().fd();
    std::size_t first = 0;
    while (first < pending_.size()) {
      int count = static_cast<int>(std::min<std::size_t>(pending_.size() - first, kMostPending));
      ssize_t n = ::writev(fd, pending_.data() + first, count);
      if (n > 0) written_ += static_cast<std::uint64_t>(n);
      if (n < 0) {
        if (errno == EINTR) continue;
        reason_ = std::strerror(errno);
        failed_ = true;
        out_.fail(reason_);
        break;
      }
      // A short write: step over what went out and write the rest.
      auto done = static_cast<std::size_t>(n);
      while (first < pending_.size() && done >= pending_[first].iov_len) {
        done -= pending_[first].iov_len;
        ++first;
      }
      if (first < pending_.size() && done > 0) {
        pending_[first].iov_base = static_cast<std::uint8_t*>(pending_[first].iov_base) + done;
        pending_[first].iov_len -= done;
      }
    }
  }
  pending_.clear();
  copies_used_ = 0;
  return !failed_;
}

bool ExtractOutput::flush() {
  return write_pending();
}

bool ExtractOutput::write_ref(Bytes data) {
  if (!open_ || failed_) return false;
  if (data.empty()) return true;
  if (pending_.size() >= kMostPending && !write_pending()) return false;
  pending_.push_back(iovec{const_cast<std::uint8_t*>(data.data()), data.size()});
  return true;
}

bool ExtractOutput::write(Bytes data) {
  if (!open_ || failed_) return false;
  if (copies_.empty()) copies_.resize(kCopyBytes);
  while (!data.empty()) {
    if ((copies_used_ == copies_.size() || pending_.size() >= kMostPending) && !write_pending())
      return false;
    std::size_t n = std::min(data.size(), copies_.size() - copies_used_);
    std::uint8_t* at = copies_.data() + copies_used_;
    std::memcpy(at, data.data(), n);
    copies_used_ += n;
    // Adjacent copies grow one entry.
    if (!pending_.empty() &&
        static_cast<std::uint8_t*>(pending_.back().iov_base) + pending_.back().iov_len == at)
      pending_.back().iov_len += n;
    else
      pending_.push_back(iovec{at, n});
    data = data.subspan(n);
  }
  return true;
}

bool ExtractOutput::patch_le32(std::uint64_t offset, std::uint32_t value) {
  if (!open_) return false;
  // After a failed write the header can often still be patched: it lies inside the file.
  write_pending();
  const std::uint8_t b[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  if (memory_) {
    if (offset + 4 <= memory_bytes_.size()) std::memcpy(memory_bytes_.data() + offset, b, 4);
    return true;
  }
  if (offset + 4 > written_) return false;
  if (::pwrite(out_.file().fd(), b, 4, static_cast<off_t>(offset)) != 4) {
    if (!failed_) {
      reason_ = std::strerror(errno);
      failed_ = true;
      out_.fail(reason_);
    }
    return false;
  }
  return true;
}

ExtractOutput::Ending ExtractOutput::close(bool complete) {
  if (!open_) return Ending::complete;
  write_pending();
  open_ = false;
  copies_ = {};
  if (memory_) {
    (*memory_)[path_] = std::move(memory_bytes_);
    memory_bytes_ = {};
    return failed_ ? Ending::failed : complete ? Ending::complete : Ending::partial;
  }
  if (complete && !failed_) {
    if (out_.commit()) return Ending::complete;
    failed_ = true;
    reason_ = out_.reason();
    return Ending::failed;
  }
  bool existed = out_.existed();
  bool kept = out_.keep_partial();
  if (failed_) return Ending::failed;
  if (existed) return Ending::old_kept;
  if (!kept) {
    failed_ = true;
    reason_ = out_.reason();
    return Ending::failed;
  }
  return Ending::partial;
}

void ExtractOutput::abandon() {
  if (!open_) return;
  pending_.clear();
  copies_ = {};
  memory_bytes_ = {};
  open_ = false;
  if (!memory_) out_.abandon();
}

std::string ExtractOutput::message() const {
  if (memory_) return format("Can not write %s: %s", path_.c_str(), reason_.c_str());
  std::string m = out_.message();
  if (m.empty()) m = format("Can not write %s: %s", path_.c_str(), reason_.c_str());
  return m;
}

// One thread that runs one job at a time for a scan: the read of the next block.
// It never takes the interrupt signals, so their handler runs where the
// scan's flag is polled.
class BlockReader {
 public:
  // nullptr when no thread can be had.
  static std::unique_ptr<BlockReader> start_thread() {
    sigset_t set, old;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, &old);
    std::unique_ptr<BlockReader> r;
    try {
      r.reset(new BlockReader);
      r->thread_ = std::thread([p = r.get()] { p->loop(); });
    } catch (const std::system_error&) {
      r.reset();
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return r;
  }
  ~BlockReader() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  void run(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = std::move(job);
      done_ = false;
    }
    wake_.notify_all();
  }
  // Until the job given last has run.
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return done_; });
  }

 private:
  BlockReader() = default;
  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return quit_ || job_; });
      if (quit_) return;
      std::function<void()> job = std::move(job_);
      job_ = nullptr;
      lock.unlock();
      job();
      lock.lock();
      done_ = true;
      finished_.notify_all();
    }
  }
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::function<void()> job_;
  bool done_ = true;
  bool quit_ = false;
};

RecordScan::RecordScan(Session& s, const std::string& title) : s_(s) {
  std::uint64_t at = 0;
  if (s.demux.memory_input) {
    parts_.push_back(
        Part{s.app.file.path, s.demux.memory_input, 0, 0, s.demux.memory_input->length()});
  } else if (s.app.file.is_open()) {
    parts_.push_back(Part{s.app.file.path, &s.app.file.handle, 0, 0, s.app.file.handle.length()});
    at = parts_.back().length;
    for (const JoinedInput& j : s.demux.joined_inputs) {
      parts_.push_back(Part{j.path, &j.file, 0, at, j.file.length()});
      at += parts_.back().length;
    }
  }
  begin(title);
}

RecordScan::RecordScan(Session& s, const std::string& title, std::vector<ScanPiece> pieces)
    : s_(s) {
  std::uint64_t at = 0;
  for (ScanPiece& p : pieces) {
    // What the file holds of the piece now; a file cut later ends the scan with shrank().
    std::uint64_t have = p.source ? p.source->length() : 0;
    std::uint64_t length = p.offset < have ? std::min(p.length, have - p.offset) : 0;
    parts_.push_back(Part{std::move(p.name), p.source, p.offset, at, length});
    at += length;
  }
  begin(title);
}

void RecordScan::begin(const std::string& title) {
  std::uint64_t at = parts_.empty() ? 0 : parts_.back().start + parts_.back().length;
  total_records_ = (at + kRecordSize - 1) / kRecordSize;
  if (!s_.demux.run_progress) s_.shell.progress_begin(title, total_records_);
}

RecordScan::~RecordScan() {
  if (!s_.demux.run_progress) s_.shell.progress_end();
}

bool RecordScan::report_progress() {
  return s_.shell.progress_step(records_done_);
}

const std::string& RecordScan::part_name() const {
  static const std::string none;
  if (parts_.empty()) return none;
  return parts_[std::min(record_part_, parts_.size() - 1)].name;
}

bool RecordScan::zero_record() const {
  if (type_ != sector_illegal || record_.size() != kRecordSize) return false;
  return std::all_of(record_.begin(), record_.end(), [](std::uint8_t b) { return b == 0; });
}

std::string RecordScan::form_problem() const {
  std::vector<const ByteSource*> judged;
  for (const Part& p : parts_) {
    if (!p.file || std::find(judged.begin(), judged.end(), p.file) != judged.end()) continue;
    judged.push_back(p.file);
    if (std::string why = stream_form_problem(*p.file, p.name); !why.empty()) return why;
  }
  return {};
}

bool RecordScan::plan(Read& r) {
  while (part_ < parts_.size() && part_pos_ >= parts_[part_].length) {
    ++part_;
    part_pos_ = 0;
  }
  if (part_ >= parts_.size()) return false;
  const Part& p = parts_[part_];
  r = Read{};
  r.part = part_;
  r.offset = part_pos_;
  r.want = static_cast<std::size_t>(
      std::min<std::uint64_t>(kScanBlockRecords * kRecordSize, p.length - part_pos_));
  part_pos_ += r.want;
  return true;
}

// Runs on the reading thread for a block read ahead: touches only the buffer
// and the Read it was given.
void RecordScan::read_now(Read& r) {
  const Part& p = parts_[r.part];
  PageBuffer& buffer = buffers_[r.buffer];
  // Into a buffer of our own, even from memory: the LPCM swap in place never
  // changes what the caller gave.
  r.got = p.file->read_at(p.file_offset + r.offset, std::span<std::uint8_t>(buffer.data(), r.want));
}

bool RecordScan::fill() {
  if (on_refill_) on_refill_();
  Read r;
  if (ahead_) {
    reader_->wait();
    ahead_ = false;
    r = next_read_;
    // Read while the block before was handed out: a file cut since then ends
    // the scan where it ends now, as a read made now would.
    if (r.got > 0) {
      const Part& q = parts_[r.part];
      std::uint64_t now = q.file->length();
      std::uint64_t from = q.file_offset + r.offset;
      std::uint64_t left = now > from ? now - from : 0;
      if (left < static_cast<std::uint64_t>(r.got)) r.got = static_cast<long long>(left);
    }
  } else {
    if (!plan(r)) {
      at_end_ = true;
      return false;
    }
    r.buffer = 1 - current_;
    // A block never larger than the input (a small input in memory costs little).
    if (buffers_[r.buffer].size() < r.want) buffers_[r.buffer].resize(r.want);
    read_now(r);
  }
  const Part& p = parts_[r.part];
  if (r.got < 0) {
    read_failed_ = true;
    address_ = p.start + r.offset;
    record_part_ = r.part;
    return false;
  }
  if (static_cast<std::size_t>(r.got) < r.want) {
    // The file is shorter than when the scan began: its end moved under us.
    shrank_ = true;
    address_ = p.start + r.offset + static_cast<std::uint64_t>(r.got);
    record_part_ = r.part;
    return false;
  }
  current_ = r.buffer;
  block_part_ = r.part;
  block_address_ = p.start + r.offset;
  block_size_ = r.want;
  block_pos_ = 0;

  // The next block of a file is read into the other buffer while this one is
  // handed out; what the outputs held of that buffer went out in on_refill.
  Read ahead;
  if (!plan(ahead)) return true;
  // A title's pieces are often a few sectors: handing such a read to the
  // thread and waiting for it costs more than the read.
  if (ahead.want >= kReadAheadBytes && !reader_) reader_ = BlockReader::start_thread();
  if (ahead.want < kReadAheadBytes || !reader_) {
    // A small block, or no thread to be had: it is planned again and read when reached.
    part_ = ahead.part;
    part_pos_ = ahead.offset;
    return true;
  }
  ahead.buffer = 1 - current_;
  if (buffers_[ahead.buffer].size() < ahead.want) buffers_[ahead.buffer].resize(ahead.want);
  next_read_ = ahead;
  reader_->run([this] { read_now(next_read_); });
  ahead_ = true;
  return true;
}

bool RecordScan::next() {
  if (cancelled_ || read_failed_ || at_end_ || shrank_) return false;
  if (s_.demux.stop_request && *s_.demux.stop_request) {
    cancelled_ = true;
    if (on_refill_) on_refill_();
    return false;
  }
  if (records_done_ >= next_step_) {
    next_step_ += kProgressStepRecords;
    if (!report_progress()) {
      cancelled_ = true;
      if (on_refill_) on_refill_();
      return false;
    }
  }
  std::size_t n = 0;
  for (;;) {
    if (block_pos_ >= block_size_ && !fill()) {
      if (at_end_) report_progress();
      return false;
    }
    n = std::min<std::size_t>(kRecordSize, block_size_ - block_pos_);
    if (n > kPackHeaderBytes) break;
    // The end of a file: too few bytes after its last whole record for a pack
    // header and a packet, so no record. Noted, not judged.
    tail_bytes_ = n;
    tail_part_ = parts_[block_part_].name;
    block_pos_ += n;
  }
  record_ = std::span<std::uint8_t>(buffers_[current_].data() + block_pos_, n);
  address_ = block_address_ + block_pos_;
  record_part_ = block_part_;
  block_pos_ += n;
  ++records_done_;
  type_ = get_sector_type(record_, s_.stream);
  return true;
}

bool pass_over_illegal(Session& s, const RecordScan& scan, ScanNotes& notes) {
  if (scan.zero_record()) {
    if (notes.zero_records++ == 0) notes.first_zero = scan.record_number();
    return true;
  }
  if (s.demux.keep_going) {
    if (notes.illegal_records++ == 0) notes.first_illegal = scan.address();
    return true;
  }
  report_illegal_record(s, scan.address(), scan.type(), scan.record());
  return false;
}

void note_overrun(Session& s, ScanNotes& notes, const RecordScan& scan, unsigned stream_id) {
  if (notes.overruns++ >= kOverrunLines) return;
  s.app.listing.add_linef(
      "Record %llu: the packet of stream %02x is longer than its record; what the record holds "
      "of it is written",
      ull(scan.record_number()), stream_id);
}

void report_scan_end(Session& s, const RecordScan& scan, const ScanNotes& notes) {
  Listing& out = s.app.listing;
  if (notes.overruns > kOverrunLines)
    out.add_linef("%llu packets in all were longer than their records", ull(notes.overruns));
  if (notes.zero_records > 0)
    out.add_linef(
        "Passed over %llu records of zero bytes (sectors the copy could not read), the first at "
        "record %llu",
        ull(notes.zero_records), ull(notes.first_zero));
  if (notes.illegal_records > 0)
    out.add_linef("Passed over %llu illegal records, the first at offset %llu (record %llu)",
                  ull(notes.illegal_records), ull(notes.first_illegal),
                  ull(notes.first_illegal / kRecordSize));
  if (scan.tail_bytes() > 0)
    out.add_linef(
        "%s ends %zu bytes after its last whole record, too few for a packet; they are not read",
        scan.tail_part().c_str(), scan.tail_bytes());
  if (scan.shrank()) {
    s.demux.file_error_reported = true;
    s.shell.message_box(
        format("%s became shorter while it was read: it ends in record %llu, at offset %llu; the "
               "extraction stops there",
               scan.part_name().c_str(), ull(scan.address() / kRecordSize), ull(scan.address())),
        kFileSystemError, MessageType::ok);
  }
  if (scan.read_failed()) {
    s.demux.file_error_reported = true;
    s.shell.message_box(
        format("Can not read %s at offset %llu", scan.part_name().c_str(), ull(scan.address())),
        kFileSystemError, MessageType::ok);
  }
  if (scan.cancelled()) s.demux.stopped = true;
}

void report_illegal_record(Session& s, std::uint64_t address, std::uint32_t type, Bytes record) {
  Listing& out = s.app.listing;
  std::uint64_t number = address / kRecordSize;
  out.add_line("Illegal sector type, aborting extract operation!");
  out.add_linef("Error at: offset %llu sector number %llu", ull(address), ull(number));
  out.add_linef("Sector type found by get_sector_type: %02x %d", type, static_cast<int>(type));
  out.add_line("Sector data:");
  s.app.file.current_record = number;
  // The record as it was read, so a file of any kind shows the bytes that were judged.
  hex_dump_lines(out, number, address, record);
  s.demux.illegal_record_reported = true;
}

std::optional<std::string> choose_output_file(Session& s, const std::string& filter,
                                              const std::string& default_name,
                                              const std::string& folder_name) {
  if (!s.demux.output_folder.empty()) return s.demux.output_folder + "/" + folder_name;
  FileDialogRecord rec;
  rec.flags = dialog_flags::hide_read_only | dialog_flags::file_must_exist;
  rec.filter = filter;
  rec.file_name = default_name;
  if (!s.shell.save_file_dialog(rec)) return std::nullopt;
  return rec.file_name;
}

Created create_output_file(Session& s, const std::string& path, ExtractOutput& out,
                           Cursor previous_cursor) {
  std::string canonical = canonical_output_path(path);
  std::string problem;
  Created result = Created::failed;
  OutputPolicy policy;
  policy.add_input(s.app.file.handle, s.app.file.path);
  for (const JoinedInput& j : s.demux.joined_inputs) policy.add_input(j.file, j.path);
  for (const auto& [file, name] : s.demux.other_inputs) policy.add_input(*file, name);
  policy.keep_existing = s.demux.keep_existing_files;
  if (std::find(s.demux.run_outputs.begin(), s.demux.run_outputs.end(), canonical) !=
      s.demux.run_outputs.end()) {
    problem = format("Can not create %s: this extraction has written it already", path.c_str());
  } else if (!out.open(path, policy, s.demux.memory_input ? &s.demux.memory_files : nullptr)) {
    problem = out.message();
    if (out.problem() == OutputProblem::exists) {
      problem = format("%s exists and is kept; that stream is not extracted", path.c_str());
      result = Created::kept;
      s.demux.existing_file_kept = true;
    }
  }
  if (!out.note().empty()) s.app.listing.add_line(out.note());
  if (problem.empty()) {
    s.demux.run_outputs.push_back(canonical);
    return Created::ok;
  }
  if (result == Created::failed) s.demux.file_error_reported = true;
  s.shell.message_box(problem, kFileSystemError, MessageType::ok);
  if (result == Created::failed) s.shell.set_cursor(previous_cursor);
  return result;
}

void report_write_failure(Session& s, ExtractOutput& out) {
  if (out.failure_reported) return;
  out.failure_reported = true;
  s.demux.file_error_reported = true;
  s.shell.message_box(out.message(), kFileSystemError, MessageType::ok);
}

void finish_outputs(Session& s, const std::vector<ExtractOutput*>& outputs, bool complete) {
  std::vector<FinishingOutput> each;
  for (ExtractOutput* out : outputs) each.push_back({out, complete});
  finish_outputs(s, each, complete);
}

void finish_outputs(Session& s, const std::vector<FinishingOutput>& outputs, bool scan_complete) {
  std::string partial, kept;
  for (const FinishingOutput& f : outputs) {
    ExtractOutput* out = f.out;
    if (!out->is_open()) continue;
    ExtractOutput::Ending e = out->close(f.complete);
    if (e == ExtractOutput::Ending::complete) s.demux.run_finished.push_back(out->path());
    if (e == ExtractOutput::Ending::failed) {
      const bool kept_part = out->kept_as() != out->path();
      if (kept_part) s.demux.run_partials.push_back(out->kept_as());
      // A failure shown during the run did not know yet where its part would be.
      if (kept_part && out->failure_reported)
        partial += (partial.empty() ? "" : ", ") + out->kept_as();
      // Once for each file, whether it failed during the run or at the end.
      report_write_failure(s, *out);
    } else if (e == ExtractOutput::Ending::partial) {
      partial += (partial.empty() ? "" : ", ") + out->kept_as();
      s.demux.run_partials.push_back(out->kept_as());
    } else if (e == ExtractOutput::Ending::old_kept) {
      kept += (kept.empty() ? "" : ", ") + out->path();
    }
  }
  if (partial.empty() && kept.empty()) return;
  std::string text =
      scan_complete ? "Some outputs are not finished: a file they belong with could not be written."
                    : "The extraction stopped before the end of the input.";
  if (!partial.empty()) text += " Partial: " + partial + ".";
  if (!kept.empty()) text += " Not replaced (the old file is kept): " + kept + ".";
  s.shell.message_box(text, "Extract", MessageType::ok);
}

bool run_incomplete(const DemuxState& d) {
  return d.stopped || d.file_error_reported || d.illegal_record_reported;
}

std::string kept_whole_line(const DemuxState& d) {
  constexpr std::size_t kNamed = 10;  // a run of sub-pictures finishes a file per unit
  std::string names;
  for (std::size_t i = 0; i < d.run_finished.size() && i < kNamed; ++i)
    names += (i == 0 ? "" : ", ") + path_file_name(d.run_finished[i]);
  if (names.empty()) return {};
  if (d.run_finished.size() > kNamed)
    names += format(" and %zu more", d.run_finished.size() - kNamed);
  return "Kept, written whole: " + names;
}

std::string numbered_base_name(const std::string& chosen_path) {
  if (path_file_name(chosen_path).size() < 4) return chosen_path;
  return chosen_path.substr(0, chosen_path.size() - 4);
}

}  // namespace quillon
