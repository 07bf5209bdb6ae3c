#pragma once
// What the four extractions share: the record scan over the input, what is done
// with illegal records, and the choice, creation, writing and finishing of outputs.
#include <sys/uio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/output_file.h"
#include "platform/page_buffer.h"
#include "session/session.h"

namespace quillon {

// One output written through OutputFile (nothing appears under its name until
// it is finished; an existing file is replaced only by complete content), or
// into memory when the session extracts in memory. Bytes are copied into a
// small buffer, or, with write_ref, taken by reference from the scan's block
// and written with writev when the block is done, so a payload is not copied.
class ExtractOutput {
 public:
  ExtractOutput() = default;
  ~ExtractOutput();
  ExtractOutput(const ExtractOutput&) = delete;
  ExtractOutput& operator=(const ExtractOutput&) = delete;

  // memory: where an in-memory output goes at close (nullptr: a file).
  bool open(const std::string& path, const OutputPolicy& policy,
            std::map<std::string, std::vector<std::uint8_t>>* memory);
  bool is_open() const { return open_; }
  const std::string& path() const { return path_; }
  bool existed() const { return out_.existed(); }
  // Where a stopped run's part of a new file is (path.partial), after close.
  const std::string& kept_as() const {
    return out_.partial_name().empty() ? path_ : out_.partial_name();
  }
  // A leftover of an earlier, killed run that opening removed; empty when none.
  const std::string& note() const { return out_.note(); }
  bool failed() const { return failed_; }
  // Set once the failure has been shown, so it is shown once.
  bool failure_reported = false;
  // Why the file could not be created.
  OutputProblem problem() const { return out_.problem(); }
  // Copied now; false once any write has failed.
  bool write(Bytes data);
  // Kept by reference until flush(): data must stay as it is until then.
  bool write_ref(Bytes data);
  bool flush();
  // Bytes that reached the file (or memory) so far.
  std::uint64_t size() const { return written_; }
  // Overwrites 4 bytes little-endian at offset (the WAV sizes) of what reached
  // the file; flushes first. Also after a failed write.
  bool patch_le32(std::uint64_t offset, std::uint32_t value);

  enum class Ending { complete, partial, old_kept, failed };
  // complete: the whole content replaces the target. Otherwise (a stop, a cancel,
  // a failed write) a new file keeps what was written and an existing one stays.
  Ending close(bool complete);
  // Gives up an output that is not to be kept at all: nothing stays under its
  // name or as a part, an existing target is left as it was.
  void abandon();
  // "Can not create/write T: reason".
  std::string message() const;

 private:
  bool write_pending();
  std::string path_;
  OutputFile out_;
  std::map<std::string, std::vector<std::uint8_t>>* memory_ = nullptr;
  std::vector<std::uint8_t> memory_bytes_;
  std::vector<iovec> pending_;
  std::vector<std::uint8_t> copies_;  // fixed capacity: pending entries point into it
  std::size_t copies_used_ = 0;
  std::string reason_;
  std::uint64_t written_ = 0;  // bytes that reached the file
  bool open_ = false;
  bool failed_ = false;
};

inline constexpr std::size_t kScanBlockRecords = 1024;    // 2 MiB read at a time
inline constexpr std::size_t kProgressStepRecords = 256;  // a progress report every 512 KiB
inline constexpr std::size_t kPackHeaderBytes = 14;

// Reads the input front to back in large blocks into a page-aligned buffer and
// hands out its records, each classified: the open file and the files joined to
// it, as one stream (or the session's memory input). A record cut by the end of
// a file is handed out as it is. A file that is shorter than it was when the
// scan began (another program writing over it) ends the scan with shrank().
//
// While the records of one block are handed out, a thread of the scan reads
// the next block into a second buffer: the kernel's copy out of the page cache
// then overlaps the writing of the outputs instead of adding to it. A block's
// buffer is read into again only after on_refill has run for it.
// Records an extraction passed over instead of stopping, and packets cut by the
// end of their record; reported once at the end of the run.
struct ScanNotes {
  std::uint64_t zero_records = 0, first_zero = 0;
  std::uint64_t illegal_records = 0, first_illegal = 0;
  std::uint64_t overruns = 0;
};
class BlockReader;

// A run of bytes of one input file that the scan reads, in order after the runs before it.
struct ScanPiece {
  std::string name;
  const ByteSource* source = nullptr;
  std::uint64_t offset = 0;  // of its first byte in the file
  std::uint64_t length = 0;
};

class RecordScan {
 public:
  // The open file and the files joined to it, whole (or the session's memory input).
  RecordScan(Session& s, const std::string& title);
  // These runs of files, as one stream (a title's cells in play order).
  RecordScan(Session& s, const std::string& title, std::vector<ScanPiece> pieces);
  ~RecordScan();
  RecordScan(const RecordScan&) = delete;
  RecordScan& operator=(const RecordScan&) = delete;

  // The next record; false at the end of the input, on a read error or a cancel.
  bool next();
  std::span<std::uint8_t> record() const { return record_; }
  std::uint64_t address() const { return address_; }
  std::uint64_t record_number() const { return address_ / kRecordSize; }
  std::uint32_t type() const { return type_; }
  // An illegal record of 2048 zero bytes: what a rip writes for a sector it could not read.
  bool zero_record() const;
  // The file the current record came from.
  const std::string& part_name() const;
  // Which of the pieces the current record came from.
  std::size_t piece() const { return record_part_; }
  bool cancelled() const { return cancelled_; }
  bool read_failed() const { return read_failed_; }
  bool shrank() const { return shrank_; }
  // True when the scan ended at the end of the input (not cancelled, no read error).
  bool at_end() const { return at_end_; }
  // Bytes after the last whole record of a part, too few for a pack header and
  // a packet (1 to 14): not handed out as a record. The last such tail and its part.
  std::size_t tail_bytes() const { return tail_bytes_; }
  const std::string& tail_part() const { return tail_part_; }
  // Called before the block buffer is filled again (and when the scan ends), so
  // outputs can write what they hold by reference.
  void on_refill(std::function<void()> f) { on_refill_ = std::move(f); }
  // What the run passed over or found cut, reported once at its end.
  ScanNotes notes;
  // The line saying which file of the scan is not an MPEG-2 program stream at
  // all (judged from its first records); empty when each one is.
  std::string form_problem() const;

 private:
  struct Part {
    std::string name;
    const ByteSource* file = nullptr;
    std::uint64_t file_offset = 0;  // where the part begins in the file
    std::uint64_t start = 0;        // address of its first byte in the joined stream
    std::uint64_t length = 0;       // its length when the scan began
  };
  void begin(const std::string& title);
  // One block to read: where, how much, into which buffer; and what came of it.
  struct Read {
    std::size_t part = 0;
    std::uint64_t offset = 0;  // in the part
    std::size_t want = 0;
    int buffer = 0;
    long long got = 0;
  };
  // The next block of the input, the parts advanced past; false at the end.
  bool plan(Read& r);
  void read_now(Read& r);
  bool fill();
  bool report_progress();
  Session& s_;
  std::vector<Part> parts_;
  std::size_t part_ = 0;
  PageBuffer buffers_[2];
  int current_ = 1;                      // the buffer records are handed out from
  std::unique_ptr<BlockReader> reader_;  // the thread that reads ahead
  bool ahead_ = false;                   // a read into the other buffer was started
  Read next_read_;
  std::size_t block_size_ = 0;
  std::size_t block_pos_ = 0;
  std::size_t block_part_ = 0;  // the part the current block is of
  std::uint64_t block_address_ = 0;
  std::size_t record_part_ = 0;
  std::uint64_t part_pos_ = 0;  // next byte to read in the current part
  std::uint64_t total_records_ = 0;
  std::uint64_t records_done_ = 0;
  std::uint64_t next_step_ = kProgressStepRecords;
  std::span<std::uint8_t> record_;
  std::uint64_t address_ = 0;
  std::uint32_t type_ = 0;
  std::function<void()> on_refill_;
  std::size_t tail_bytes_ = 0;
  std::string tail_part_;
  bool cancelled_ = false;
  bool read_failed_ = false;
  bool shrank_ = false;
  bool at_end_ = false;
};

// For an illegal record: true when the run passes over it (a record of zeros,
// or any with --keep-going), noted; false after the report that stops the run.
bool pass_over_illegal(Session& s, const RecordScan& scan, ScanNotes& notes);
// A packet whose length reaches beyond its record: one line for the first few.
void note_overrun(Session& s, ScanNotes& notes, const RecordScan& scan, unsigned stream_id);
// The lines for how the scan ended (records passed over, a shrunken input, a read error).
void report_scan_end(Session& s, const RecordScan& scan, const ScanNotes& notes);

// The lines for a record that classified illegal; makes it the current record.
void report_illegal_record(Session& s, std::uint64_t address, std::uint32_t type, Bytes record);
// The Save As dialog for an output; nothing when the user cancelled. With an
// output folder, no dialog: folder_name in that folder.
std::optional<std::string> choose_output_file(Session& s, const std::string& filter,
                                              const std::string& default_name,
                                              const std::string& folder_name);

enum class Created { ok, kept, failed };
// Creates path as output (refusing the input files, a file this run wrote already
// and, when the session keeps existing files, any existing file). kept: the file
// exists and is kept; the message says so and that stream is skipped. failed:
// the message, previous_cursor put back; the extraction ends.
Created create_output_file(Session& s, const std::string& path, ExtractOutput& out,
                           Cursor previous_cursor);
// Finishes the outputs of one extraction; complete when the scan ran to the end.
// Names in one message the files left partial and the existing files kept, and
// gives the reason of every one that could not be written.
void finish_outputs(Session& s, const std::vector<ExtractOutput*>& outputs, bool complete);
// The same, with each output's own completeness: outputs that belong together
// (a .sub and the .idx that points into it) are finished only together.
struct FinishingOutput {
  ExtractOutput* out;
  bool complete;
};
void finish_outputs(Session& s, const std::vector<FinishingOutput>& outputs, bool scan_complete);
// After a write failure: the message with its reason, the run marked.
void report_write_failure(Session& s, ExtractOutput& out);
// Whether the run since start_run left something unwritten: a stop, a file that
// could not be written or an illegal record.
bool run_incomplete(const DemuxState& d);
// After such a run, the outputs it did finish, which are kept: "Kept, written
// whole: NAME, ..." (their file names; past ten, how many more), empty when none.
std::string kept_whole_line(const DemuxState& d);

// The numbered names of stills and sub-picture units start from the chosen path
// without its last four characters; a name shorter than that is kept whole.
std::string numbered_base_name(const std::string& chosen_path);

}  // namespace quillon
