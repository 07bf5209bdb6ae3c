#include "platform/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/disc_image.h"

namespace quillon {

namespace {

// The table of live temporary files, walked by the interrupt handler. Fixed
// storage and atomic states only, so the handler never sees a half-made entry
// and never touches the heap.
constexpr int kLiveSlots = 256;
enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2 };
enum SlotKind : int { kNew = 0, kExisting = 1, kNewKeepPartial = 2 };

struct LiveSlot {
  std::atomic<int> state{kFree};
  std::atomic<int> kind{kNew};
  char temp[PATH_MAX];
  char target[PATH_MAX];
};

LiveSlot g_slots[kLiveSlots];

bool copy_path(char (&to)[PATH_MAX], const std::string& from) {
  if (from.size() >= PATH_MAX) return false;
  std::memcpy(to, from.c_str(), from.size() + 1);
  return true;
}

int claim_slot(const std::string& temp, const std::string& target, bool existed) {
  for (int i = 0; i < kLiveSlots; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    if (!copy_path(g_slots[i].temp, temp)) {
      g_slots[i].state.store(kFree);
      return -1;
    }
    if (!copy_path(g_slots[i].target, target)) g_slots[i].target[0] = '\0';
    g_slots[i].kind.store(existed ? kExisting : kNew);
    g_slots[i].state.store(kLive);
    return i;
  }
  return -1;
}

// Blocks the interrupt signals for a scope, so a temporary file is never on
// the disk without being in the table.
class InterruptsBlocked {
 public:
  InterruptsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~InterruptsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  InterruptsBlocked(const InterruptsBlocked&) = delete;
  InterruptsBlocked& operator=(const InterruptsBlocked&) = delete;

 private:
  sigset_t old_;
};

// What the name of a temporary file holds after the target's name, so that
// a later run can tell its own leftovers from anyone else's files.
constexpr const char* kTempMark = "quillon-tmp";

// Removes a temporary file that a run left behind when it was killed: ours by
// its name, a regular file of this user, and unlocked (a run that is alive
// holds the lock on its temporary file until it is renamed). Its size, or
// nothing when it was not removed.
std::optional<std::uint64_t> remove_leftover(const std::string& path) {
  struct stat lst {};
  if (::lstat(path.c_str(), &lst) != 0 || !S_ISREG(lst.st_mode) || lst.st_uid != ::geteuid())
    return std::nullopt;
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::uint64_t> removed;
  if (::fstat(fd, &st) == 0 && st.st_dev == lst.st_dev && st.st_ino == lst.st_ino &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0)
    removed = static_cast<std::uint64_t>(st.st_size);
  ::close(fd);
  return removed;
}

std::string format_leftover(const std::string& temp, const std::string& target,
                            std::uint64_t size) {
  char bytes[32];
  if (size >= 10 * 1024 * 1024)
    std::snprintf(bytes, sizeof bytes, "%llu MiB", static_cast<unsigned long long>(size >> 20));
  else
    std::snprintf(bytes, sizeof bytes, "%llu bytes", static_cast<unsigned long long>(size));
  return "Removed " + temp + " (" + bytes + "), the unfinished temporary file of " + target +
         " that a run killed before its end left behind";
}

std::string error_text(int err) {
  return std::strerror(err);
}

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a directory";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  if (S_ISSOCK(mode)) return "it is a socket";
  return "it is not a regular file";
}

FileIdentity identity_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

const OutputPolicy::Input* find_input(const OutputPolicy& policy, const FileIdentity& id) {
  for (const OutputPolicy::Input& in : policy.inputs)
    if (in.identity == id) return &in;
  return nullptr;
}

// A new name every time within the process, unlikely to meet another's.
std::string temp_suffix() {
  static std::atomic<unsigned> counter{0};
  struct timespec ts {};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  constexpr std::uint64_t kSpread = 0x9E3779B97F4A7C15;
  std::uint64_t mix = static_cast<std::uint64_t>(::getpid()) * kSpread ^
                      static_cast<std::uint64_t>(ts.tv_nsec) ^
                      (static_cast<std::uint64_t>(counter.fetch_add(1)) << 40);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%012llx",
                static_cast<unsigned long long>(mix & 0xFFFFFFFFFFFFull));
  return buf;
}

// The directory a path lies in, as a message names it.
std::string shown_directory(const std::string& path) {
  std::string dir = path_directory(path);
  return dir.empty() ? std::string(".") : dir;
}

void sync_directory(const std::string& path) {
  int fd = ::open(shown_directory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Puts temp under name when name does not exist, never replacing what is there.
// Async-signal-safe.
int rename_new(const char* temp, const char* name) {
  if (::renameat2(AT_FDCWD, temp, AT_FDCWD, name, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the no-replace rename: a hard link cannot replace either.
  if (::link(temp, name) != 0) return -1;
  ::unlink(temp);
  return 0;
}

// Names the partial content of a new target: target.partial, or
// target.partial-2 ... -9 when those are taken (an older run's part is never
// replaced). The name used goes into name. Async-signal-safe.
constexpr std::size_t kPartialName = PATH_MAX + 16;
int rename_partial(const char* temp, const char* target, char (&name)[kPartialName]) {
  std::size_t n = std::strlen(target);
  if (n + 11 >= kPartialName) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(name, target, n);
  std::memcpy(name + n, ".partial", 9);
  for (char k = '1'; k <= '9'; ++k) {
    if (k > '1') {
      name[n + 8] = '-';
      name[n + 9] = k;
      name[n + 10] = '\0';
    }
    if (rename_new(temp, name) == 0) return 0;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void put(const char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0) {
    ssize_t w = ::write(STDERR_FILENO, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    n -= static_cast<std::size_t>(w);
  }
}

// The flag of a command that stops by itself on an interrupt, while it runs.
std::atomic<volatile std::sig_atomic_t*> g_stop_flag{nullptr};

extern "C" void on_interrupt(int sig) {
  int saved = errno;
  volatile std::sig_atomic_t* flag = g_stop_flag.load();
  if (flag && *flag == 0) {
    // The command sees the flag, stops as a Cancel does and closes its outputs.
    *flag = 1;
    errno = saved;
    return;
  }
  remove_live_outputs();
  // Blocked while the handler runs: the signal ends the process, with its own
  // status, as soon as the handler returns.
  ::signal(sig, SIG_DFL);
  ::raise(sig);
  errno = saved;
}

}  // namespace

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return identity_of(st);
}

std::optional<FileIdentity> identity_of(const File& file) {
  struct stat st {};
  if (!file.is_open() || ::fstat(file.fd(), &st) != 0) return std::nullopt;
  return identity_of(st);
}

OutputPolicy& OutputPolicy::add_input(const std::string& path) {
  if (auto id = identity_of(path)) inputs.push_back({path, *id});
  return *this;
}

OutputPolicy& OutputPolicy::add_input(const File& file, const std::string& name) {
  if (auto id = identity_of(file)) inputs.push_back({name, *id});
  return *this;
}

namespace {
// The kernel's protected-links rule, whatever the machine's setting: in a
// sticky folder that everyone may write (the temporary folder), a link is
// followed only when its owner is the user or the folder's owner. Another
// user's link there pointing at a file of ours is the classic link attack.
bool link_may_be_followed(const std::string& link, const struct stat& lst) {
  std::string dir = link.find('/') == std::string::npos ? "." : path_directory(link);
  if (dir.empty()) dir = "/";
  struct stat dst {};
  if (::stat(dir.c_str(), &dst) != 0) return false;
  const bool shared = (dst.st_mode & S_ISVTX) && (dst.st_mode & S_IWOTH);
  return !shared || lst.st_uid == ::geteuid() || lst.st_uid == dst.st_uid;
}
}  // namespace

OutputFile OutputFile::create(const std::string& target, const OutputPolicy& policy) {
  OutputFile out;
  out.target_ = target;
  if (target == "-") {
    if (!policy.standard_output) {
      out.refuse(OutputProblem::no_standard_output, "standard output takes only text");
      return out;
    }
    std::fflush(stdout);
    struct stat st {};
    if (::fstat(STDOUT_FILENO, &st) == 0 && find_input(policy, identity_of(st))) {
      out.refuse(OutputProblem::is_input, "standard output is the input file");
      return out;
    }
    int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      out.refuse(OutputProblem::cannot_create, "standard output: " + error_text(errno));
      return out;
    }
    out.file_ = File::adopt(fd);
    out.stdout_ = true;
    out.created_ = true;
    return out;
  }
  if (target.empty() || target.back() == '/') {
    out.refuse(OutputProblem::no_name, "no file name");
    return out;
  }
  if (std::string why = image_write_refusal(target); !why.empty()) {
    out.refuse(OutputProblem::in_image, why);
    return out;
  }

  out.final_ = target;
  struct stat lst {};
  if (::lstat(target.c_str(), &lst) == 0) {
    if (S_ISLNK(lst.st_mode) && !link_may_be_followed(target, lst)) {
      out.refuse(OutputProblem::not_regular,
                 "it is a symbolic link in a sticky folder that everyone may write, owned by "
                 "neither you nor the folder's owner");
      return out;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
      int err = errno;
      out.refuse(
          OutputProblem::not_regular,
          err == ENOENT ? "it is a symbolic link to a file that does not exist" : error_text(err));
      return out;
    }
    if (const OutputPolicy::Input* in = find_input(policy, identity_of(st))) {
      out.refuse(OutputProblem::is_input,
                 in->name == target ? "it is the input file" : "it is the input file " + in->name);
      return out;
    }
    if (!S_ISREG(st.st_mode)) {
      out.refuse(OutputProblem::not_regular, kind_of(st.st_mode));
      return out;
    }
    if (policy.keep_existing) {
      out.refuse(OutputProblem::exists, "the file exists and is kept");
      return out;
    }
    if (S_ISLNK(lst.st_mode)) {
      // Written through the link: the file it names is replaced, the link stays.
      char resolved[PATH_MAX];
      if (::realpath(target.c_str(), resolved) == nullptr) {
        out.refuse(OutputProblem::cannot_create, error_text(errno));
        return out;
      }
      out.final_ = resolved;
    }
    if (::access(out.final_.c_str(), W_OK) != 0) {
      out.refuse(OutputProblem::cannot_create, error_text(errno));
      return out;
    }
    out.existed_ = true;
  } else if (errno != ENOENT) {
    int err = errno;
    out.refuse(OutputProblem::cannot_create,
               "can not write in directory " + shown_directory(target) + ": " + error_text(err));
    return out;
  }

  std::string dir = path_directory(out.final_);
  std::string shown_dir = shown_directory(out.final_);
  std::string name = path_file_name(out.final_);
  // Room for the dot and the suffix within a file name's 255 bytes.
  if (name.size() > 200) name.resize(200);
  std::string prefix =
      (dir.empty() ? std::string() : (dir == "/" ? dir : dir + "/")) + "." + name + ".";
  int fd = -1;
  int err = 0;
  {
    InterruptsBlocked blocked;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      std::string temp = prefix + kTempMark + "." + temp_suffix();
      // O_EXCL never follows a link; a new file's mode is 0666 less the umask.
      fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  out.existed_ ? 0600 : 0666);
      if (fd < 0) {
        err = errno;
        if (err != EEXIST) break;
        continue;
      }
      // Locked while it lives, then under the one name a later run looks for:
      // a run killed with no chance to remove it leaves it there unlocked.
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Where the name cannot be had (a live run's file, a file system
        // without the no-replace rename or links), the unique name stays.
        std::string fixed = prefix + kTempMark;
        if (rename_new(temp.c_str(), fixed.c_str()) == 0) {
          temp = fixed;
        } else if (errno == EEXIST) {
          if (std::optional<std::uint64_t> size = remove_leftover(fixed)) {
            out.note_ = format_leftover(fixed, out.final_, *size);
            if (rename_new(temp.c_str(), fixed.c_str()) == 0) temp = fixed;
          }
        }
      }
      out.slot_ = claim_slot(temp, target, out.existed_);
      if (out.slot_ < 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        out.refuse(OutputProblem::cannot_create, "too many files are being written at once");
        return out;
      }
      out.temp_ = std::move(temp);
    }
  }
  if (fd < 0) {
    out.refuse(OutputProblem::cannot_create,
               "can not write in directory " + shown_dir + ": " + error_text(err));
    return out;
  }
  out.file_ = File::adopt(fd);
  if (out.existed_) {
    struct stat st {};
    if (::stat(out.final_.c_str(), &st) == 0) {
      struct stat mine {};
      // Owner first: changing it may clear the set-id bits the mode then restores.
      if (::fstat(fd, &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid))
        (void)::fchown(fd, st.st_uid, st.st_gid);
      ::fchmod(fd, st.st_mode & 07777);
    }
  }
  out.created_ = true;
  return out;
}

OutputFile::~OutputFile() {
  if (created_ && !committed_) abandon();
}

OutputFile::OutputFile(OutputFile&& other) noexcept {
  *this = std::move(other);
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this == &other) return *this;
  if (created_ && !committed_) abandon();
  target_ = std::move(other.target_);
  final_ = std::move(other.final_);
  temp_ = std::move(other.temp_);
  file_ = std::move(other.file_);
  slot_ = other.slot_;
  existed_ = other.existed_;
  stdout_ = other.stdout_;
  committed_ = other.committed_;
  failed_ = other.failed_;
  created_ = other.created_;
  problem_ = other.problem_;
  reason_ = std::move(other.reason_);
  partial_ = std::move(other.partial_);
  note_ = std::move(other.note_);
  other.slot_ = -1;
  other.created_ = false;
  other.temp_.clear();
  return *this;
}

void OutputFile::refuse(OutputProblem p, std::string reason) {
  problem_ = p;
  reason_ = std::move(reason);
}

void OutputFile::fail(const std::string& reason) {
  if (failed_) return;
  failed_ = true;
  refuse(OutputProblem::write_failed, reason);
}

bool OutputFile::write(Bytes data) {
  if (!file_.is_open() || failed_) return false;
  if (!file_.write(data)) {
    fail(error_text(errno));
    return false;
  }
  return true;
}

bool OutputFile::write(std::string_view text) {
  return write(Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void OutputFile::release_slot() {
  if (slot_ >= 0) g_slots[slot_].state.store(kFree);
  slot_ = -1;
}

bool OutputFile::finish(Finish how) {
  if (!file_.is_open() || committed_) return false;
  if (stdout_) {
    file_.close();
    committed_ = true;
    return !failed_;
  }
  const bool replace = how == Finish::replace;
  int err = 0;
  std::string why;
  if (replace) {
    // The old content is given up only for content that is on the disk: after
    // a power loss the name holds the old file or the whole new one, never an
    // empty or partial one. EINVAL: a file that cannot be synchronised (none
    // that we create, but harmless).
    if (::fsync(file_.fd()) != 0 && errno != EINVAL) err = errno;
  } else {
    // A new name has nothing older to lose, so it is not waited for (a power
    // loss may leave it short, as it leaves any copy being made). A close
    // still reports what a network file system could not write back; the
    // File's own close ignores that, so a duplicate is closed first.
    int probe = ::dup(file_.fd());
    if (probe >= 0 && ::close(probe) != 0 && errno != EINTR) err = errno;
  }
  {
    // The rename and the table entry change together, or the handler could
    // name an output as not written that was. The file stays open, and so
    // locked, until it has its name: a run that looks for leftovers never
    // takes it for one.
    InterruptsBlocked blocked;
    if (err == 0 && replace) {
      struct stat st {};
      // Still a regular file: what was checked at create may have changed since.
      if (::lstat(final_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = kind_of(st.st_mode);
      } else if (::rename(temp_.c_str(), final_.c_str()) != 0) {
        err = errno;
      }
    } else if (err == 0 && how == Finish::partial) {
      char name[kPartialName];
      if (rename_partial(temp_.c_str(), final_.c_str(), name) == 0) {
        partial_ = name;
      } else if (errno == EEXIST) {
        // Nine older parts are there: they are not replaced, and this one is not kept.
        why = "its parts " + final_ +
              ".partial to .partial-9 exist already; what was written is "
              "removed";
      } else {
        err = errno;
      }
    } else if (err == 0 && rename_new(temp_.c_str(), final_.c_str()) != 0) {
      err = errno;
      // Something took the name since create: it is not ours to replace.
      if (err == EEXIST)
        why = "a file of that name appeared while it was written; it is left alone";
    }
    if (err != 0 || !why.empty()) ::unlink(temp_.c_str());
    release_slot();
  }
  file_.close();
  created_ = false;
  if (err != 0 || !why.empty()) {
    failed_ = false;
    fail(why.empty() ? error_text(err) : why);
    return false;
  }
  // The replacing rename made lasting too; a new name is left to the system.
  if (replace) sync_directory(final_);
  committed_ = true;
  return true;
}

bool OutputFile::commit() {
  if (failed_) {
    abandon();
    return false;
  }
  return finish(existed_ ? Finish::replace : Finish::create);
}

bool OutputFile::keep_partial() {
  if (existed_) {
    abandon();
    return false;
  }
  bool was_failed = failed_;
  std::string why = reason_;
  failed_ = false;
  bool ok = finish(Finish::partial);
  if (ok && was_failed) {
    // Kept as far as it got; the reason stays for the message.
    failed_ = true;
    problem_ = OutputProblem::write_failed;
    reason_ = why;
  }
  return ok;
}

void OutputFile::abandon() {
  if (!created_ || committed_) return;
  file_.close();
  {
    InterruptsBlocked blocked;
    if (!stdout_ && !temp_.empty()) ::unlink(temp_.c_str());
    release_slot();
  }
  created_ = false;
  if (problem_ == OutputProblem::none) problem_ = OutputProblem::abandoned;
}

void OutputFile::keep_partial_on_interrupt(bool keep) {
  if (slot_ < 0 || existed_) return;
  g_slots[slot_].kind.store(keep ? kNewKeepPartial : kNew);
}

std::string OutputFile::message() const {
  const std::string name = stdout_ ? std::string("standard output") : target_;
  switch (problem_) {
    case OutputProblem::none:
      return {};
    case OutputProblem::abandoned:
      return name + (existed_ ? " was not written; the old file is kept" : " was not written");
    case OutputProblem::write_failed:
      return "Can not write " + name + ": " + reason_ +
             (existed_ && !committed_ ? "; the old file is kept" : "") +
             (partial_.empty() ? "" : "; what was written is kept as " + partial_);
    default:
      return "Can not create " + name + ": " + reason_;
  }
}

OutputResult write_output_file(const std::string& target, std::string_view contents,
                               const OutputPolicy& policy) {
  OutputFile out = OutputFile::create(target, policy);
  if (out.is_open() && out.write(contents) && out.commit()) return {true, {}};
  return {false, out.message()};
}

void remove_live_outputs() noexcept {
  for (LiveSlot& slot : g_slots) {
    if (slot.state.load() != kLive) continue;
    int kind = slot.kind.load();
    const char* what = " was not written\n";
    char partial[kPartialName];
    partial[0] = '\0';
    if (kind == kNewKeepPartial && slot.target[0] != '\0' &&
        rename_partial(slot.temp, slot.target, partial) == 0) {
      what = " is not finished; what was written is kept as ";
    } else {
      partial[0] = '\0';
      ::unlink(slot.temp);
      if (kind == kExisting) what = " was not written; the old file is kept\n";
    }
    slot.state.store(kFree);
    put("Interrupted: ");
    put(slot.target);
    put(what);
    if (partial[0] != '\0') {
      put(partial);
      put("\n");
    }
  }
}

void install_output_interrupt_handlers() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    // Restarted calls: a stop request must not make a read or write fail.
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
  }
}

void arm_interrupt_stop(volatile std::sig_atomic_t* flag) {
  g_stop_flag.store(flag);
}

std::size_t live_output_count() {
  std::size_t n = 0;
  for (const LiveSlot& slot : g_slots) n += slot.state.load() == kLive;
  return n;
}

}  // namespace quillon
