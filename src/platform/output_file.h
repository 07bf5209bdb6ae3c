#pragma once
// Every file the program writes goes through OutputFile: object files, list
// files, saved listings, extraction outputs, the settings file. So one set of
// rules holds for all of them:
//
//  - The input is never an output. A target that is one of the policy's inputs
//    by any name (the same path, a hard link, a symbolic link to it; compared by
//    device and inode) is refused.
//  - Nothing is written into a disc image: a target whose path runs through
//    an image file or a block device (movie.iso/VIDEO_TS/VTS_01_0.IFO) is
//    refused, and the message names a place beside the image instead.
//  - Only a regular file is ever replaced. A directory, FIFO, device, socket or
//    a symbolic link to nothing is refused (and never opened, so a FIFO cannot
//    hang the run). The one exception is the name "-" when the policy allows
//    standard output, for outputs that are text the command line prints.
//  - The content goes into a temporary file created beside the target with
//    O_CREAT|O_EXCL|O_NOFOLLOW, so no symbolic link in the directory can send
//    the data elsewhere. commit() renames it over the target. A target that
//    is a symbolic link to a regular file is written through: the file it
//    names is replaced, the link stays.
//  - Durability: when commit() replaces an existing file, the content is
//    flushed to the disk (fsync) before the rename and the directory after
//    it, so after a power loss the name holds the old file or the complete
//    new one, never an empty or partial one. A new file has nothing older to
//    protect and is not waited for, as a copy with cp is not: a power loss
//    right after the run may leave it short or empty, never a wrong file in
//    place of a good one. Waiting for the disk took over a second of every
//    extraction that writes a few hundred megabytes, most of its time.
//  - A replaced file keeps its mode (and, where allowed, its owner); a new one
//    gets 0666 less the umask.
//  - Until commit nothing under the target's name changes: a run that fails,
//    stops or is interrupted leaves an existing target as it was, and its
//    temporary file is removed (by abandon(), the destructor, or the interrupt
//    handler below). What a stopped run keeps of a new file is named
//    TARGET.partial, never TARGET.
//  - The temporary file is .NAME.quillon-tmp beside the target, locked while
//    it is written. A run killed with no chance to clean up (kill -9, a
//    crash, a power loss) leaves it unlocked: the next run that writes that
//    target removes it and says so (note()). Anyone else's file, and one a
//    live run holds, is left alone; a second run writing the same target at
//    the same time takes a name of its own.
//
// Use:
//   OutputPolicy policy;
//   policy.add_input(input_path);               // or add_input(open File, name)
//   OutputFile out = OutputFile::create(target, policy);
//   if (!out.is_open()) return show(out.message());   // "Can not create T: why"
//   out.write(bytes) ...                        // or positioned writes via file()
//   if (!out.commit()) show(out.message());     // "Can not write T: why"
// An OutputFile dropped without commit() is abandoned.
//
// Interrupts: every temporary file is also kept in a process-wide table that
// an async-signal-safe handler can walk. The front ends call
// install_output_interrupt_handlers() once; on SIGINT, SIGTERM or SIGHUP the
// temporaries are removed (or, for new files marked keep_partial_on_interrupt,
// renamed to TARGET.partial), each output is named on standard error, and the
// signal then ends the process as it would have. A command that stops by
// itself arms a flag instead (arm_interrupt_stop) and handles the first one.
#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bytes.h"
#include "platform/file.h"
#include "platform/input_file.h"

namespace quillon {

// A file as the system knows it, whatever name it is reached by.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The file a path names, following symbolic links; nullopt when there is none.
std::optional<FileIdentity> identity_of(const std::string& path);
std::optional<FileIdentity> identity_of(const File& file);

struct OutputPolicy {
  struct Input {
    std::string name;
    FileIdentity identity;
  };
  // The files the command reads; no output may be one of them.
  std::vector<Input> inputs;
  // "-" writes to standard output (text outputs of the command line only).
  bool standard_output = false;
  // An existing target is refused instead of replaced.
  bool keep_existing = false;

  // Adds the file at path (nothing when it does not exist).
  OutputPolicy& add_input(const std::string& path);
  // Adds an open file (nothing when it is closed); name is for the message.
  OutputPolicy& add_input(const File& file, const std::string& name);
  // A file inside a disc image adds the image: nothing is ever written into one.
  OutputPolicy& add_input(const InputFile& file, const std::string& name) {
    return add_input(file.container(), name);
  }
};

// Why an output was not created or not written.
enum class OutputProblem {
  none,
  no_name,             // empty, or a path ending in '/'
  in_image,            // a path through a disc image, which is never written
  is_input,            // the target is one of the inputs
  not_regular,         // directory, FIFO, device, socket, link to nothing
  exists,              // the target exists and the policy keeps existing files
  no_standard_output,  // "-" where the policy does not allow it
  cannot_create,       // the temporary file could not be made (directory named)
  write_failed,        // a write, the flush or the rename failed
  abandoned,           // given up by the caller before commit
};

class OutputFile {
 public:
  // Checks the target against the policy and opens the temporary file beside
  // it (or standard output for "-"). Never fails by exception: is_open() says
  // whether it can be written, message() why not.
  static OutputFile create(const std::string& target, const OutputPolicy& policy = {});

  OutputFile() = default;
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool is_open() const { return file_.is_open(); }
  const std::string& target() const { return target_; }
  // The target was an existing file (replacing it is what commit does).
  bool existed() const { return existed_; }
  bool is_standard_output() const { return stdout_; }
  bool committed() const { return committed_; }

  // Writes at the file position; false (and the reason kept) on failure. After
  // a failed write commit() refuses.
  bool write(Bytes data);
  bool write(std::string_view text);
  // The open file, for positioned writes (seek, patch). Its write failures are
  // the caller's to report; note them with fail() so commit refuses.
  File& file() { return file_; }
  void fail(const std::string& reason);

  // Puts the content under the target's name; an existing target is replaced
  // in one step, by content already on the disk. False (target unchanged,
  // temporary removed) when any write failed or the flush, close or rename did.
  bool commit();
  // For a new target: keeps what has been written so far, even after a
  // failed write (a stopped extraction that keeps its partial outputs), as
  // TARGET.partial (TARGET.partial-2 ... -9 when that is taken), never under
  // the target's own name, so no later run takes it for a finished file. An
  // existing target is never replaced by a part: it is abandoned, false.
  bool keep_partial();
  // Where keep_partial() put the part; empty otherwise.
  const std::string& partial_name() const { return partial_; }
  // What create() did beside the target that the user should hear of: a
  // temporary file that an earlier run, killed before its end, left for this
  // target, removed. Empty when nothing.
  const std::string& note() const { return note_; }
  // Removes the temporary file; the target stays as it was.
  void abandon();
  // Whether an interrupt keeps the partial content of a new target (rename)
  // instead of removing it. Off by default; ignored for existing targets.
  void keep_partial_on_interrupt(bool keep);

  OutputProblem problem() const { return problem_; }
  // Why it failed ("it is the input file", "can not write in directory D:
  // Permission denied", "No space left on device"); empty when it did not.
  const std::string& reason() const { return reason_; }
  // The sentence for a message box: "Can not create T: reason" when it could
  // not be created, "Can not write T: reason" when writing or committing
  // failed (with "; the old file is kept" when it existed), "T was not
  // written" after abandon().
  std::string message() const;

 private:
  void refuse(OutputProblem p, std::string reason);
  void release_slot();
  enum class Finish { replace, create, partial };
  bool finish(Finish how);

  std::string target_;
  std::string final_;  // the file that is replaced: the target, or what its link names
  std::string temp_;
  File file_;
  int slot_ = -1;
  bool existed_ = false;
  bool stdout_ = false;
  bool committed_ = false;
  bool failed_ = false;
  bool created_ = false;  // passed the checks at create()
  OutputProblem problem_ = OutputProblem::none;
  std::string reason_;
  std::string partial_;
  std::string note_;
};

struct OutputResult {
  bool ok = false;
  std::string message;  // why not, when !ok
  explicit operator bool() const { return ok; }
};
// Writes contents to target through an OutputFile in one go.
OutputResult write_output_file(const std::string& target, std::string_view contents,
                               const OutputPolicy& policy = {});

// Async-signal-safe: removes every live temporary file (renaming the new ones
// marked keep_partial_on_interrupt to TARGET.partial) and names each output on
// standard error. For a front end's own signal handler, at the end of the
// process: the outputs it handled can not be committed afterwards.
void remove_live_outputs() noexcept;
// Installs a handler for SIGINT, SIGTERM and SIGHUP (unless ignored) that runs
// remove_live_outputs() and then lets the signal end the process.
void install_output_interrupt_handlers();
// A command that can stop cleanly by itself (an extraction: new outputs kept
// as far as written, existing ones left as they were) arms its flag while it
// runs: the first interrupt then only sets *flag to 1, and the command polls
// it. A second interrupt, or one while no flag is armed, ends the process as
// above. nullptr disarms; the flag must outlive the arming.
void arm_interrupt_stop(volatile std::sig_atomic_t* flag);
// How many temporary files are live now (tests).
std::size_t live_output_count();

}  // namespace quillon
