#pragma once
// What the four extractions share: the record scan over the open file, the report
// of an illegal record, and the choice, creation and buffered writing of outputs.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/output_file.h"
#include "session/session.h"

namespace quillon {

// One output file written through its own buffer, by way of OutputFile: nothing
// appears under its name until close, and a failed run leaves an existing file intact.
class ExtractOutput {
 public:
  ExtractOutput() = default;
  ~ExtractOutput();
  ExtractOutput(const ExtractOutput&) = delete;
  ExtractOutput& operator=(const ExtractOutput&) = delete;

  bool open(const std::string& path, std::size_t buffer_size);
  bool is_open() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // Buffered; false once any write has failed.
  bool write(Bytes data);
  // Overwrites 4 bytes little-endian at offset (the WAV sizes); flushes first.
  bool patch_le32(std::uint64_t offset, std::uint32_t value);
  // Flushes and closes with what was written; false when that failed.
  bool close();

 private:
  bool flush();
  std::string path_;
  OutputFile out_;
  File* file_ = nullptr;
  std::vector<std::uint8_t> buf_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

inline constexpr std::size_t kScanBlockRecords = 512;     // 1 MiB read at a time
inline constexpr std::size_t kScanWindowRecords = 4096;   // 8 MiB mapped at a time
inline constexpr std::size_t kProgressStepRecords = 256;  // a progress report every 512 KiB

// Reads the open file front to back in large blocks and hands out its records,
// each classified. A record cut by the end of the file is handed out as it is.
// A regular file is mapped a window at a time (privately: the LPCM swap in place
// never reaches the file), which saves copying every byte once; anything that
// cannot be mapped is read.
class RecordScan {
 public:
  RecordScan(Session& s, const std::string& title);
  ~RecordScan();
  RecordScan(const RecordScan&) = delete;
  RecordScan& operator=(const RecordScan&) = delete;

  // The next record; false at the end of the file, on a read error or a cancel.
  bool next();
  std::span<std::uint8_t> record() const { return record_; }
  std::uint64_t address() const { return address_; }
  std::uint32_t type() const { return type_; }
  bool cancelled() const { return cancelled_; }
  bool read_failed() const { return read_failed_; }
  // True when the scan ended at the end of the file (not cancelled, no read error).
  bool at_end() const { return at_end_; }

 private:
  bool fill();
  bool map_window();
  void unmap_window();
  Session& s_;
  std::vector<std::uint8_t> block_;
  std::uint8_t* block_data_ = nullptr;
  void* map_ = nullptr;
  std::size_t map_size_ = 0;
  std::uint64_t mapped_length_ = 0;  // the file's length when the scan began
  bool try_map_ = true;
  std::size_t block_size_ = 0;
  std::size_t block_pos_ = 0;
  std::uint64_t block_address_ = 0;
  std::uint64_t next_address_ = 0;
  std::uint64_t total_records_ = 0;
  std::uint64_t records_done_ = 0;
  std::uint64_t next_step_ = kProgressStepRecords;
  std::span<std::uint8_t> record_;
  std::uint64_t address_ = 0;
  std::uint32_t type_ = 0;
  bool cancelled_ = false;
  bool read_failed_ = false;
  bool at_end_ = false;
};

// The lines for a record that classified illegal; makes it the current record.
void report_illegal_record(Session& s, std::uint64_t address, std::uint32_t type, Bytes record);
// The Save As dialog for an output; nothing when the user cancelled.
std::optional<std::string> choose_output_file(Session& s, const std::string& filter,
                                              const std::string& default_name);
// Creates path as output (refusing the input file, a file this run wrote already
// and, when the session keeps existing files, any existing file). On failure shows
// the message, puts back previous_cursor and returns false.
bool create_output_file(Session& s, const std::string& path, ExtractOutput& out,
                        std::size_t buffer_size, Cursor previous_cursor);
// After a write or close failure: the message, the cursor put back, the run marked.
void report_write_failure(Session& s, const std::string& path, Cursor previous_cursor);
// After the scan stopped on a read error.
void report_read_failure(Session& s, std::uint64_t address);

// The numbered names of stills and sub-picture units start from the chosen path
// without its last four characters; a name shorter than that is kept whole.
std::string numbered_base_name(const std::string& chosen_path);

}  // namespace quillon
