#pragma once
// Everything the core asks of a person goes through Shell: message boxes, file
// dialogs, the check-box selection, the wait cursor, progress. The window
// answers with real dialogs, the command line from its options, tests from a
// script (tests/support/scripted_shell.h).
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

// An error or notice has an OK button; a question has Yes and No. A question
// whose Yes loses something (replacing a file after problems) defaults to No.
enum class MessageType { ok, yes_no, yes_no_default_no };
enum class Answer { ok, yes, no, cancel };

// What a file dialog is asked to insist on; they combine with |.
enum class FileDialogFlag : std::uint8_t {
  none = 0,
  hide_read_only = 1 << 0,   // no "open read-only" check box
  path_must_exist = 1 << 1,  // the directory must exist; a new file name is allowed
  file_must_exist = 1 << 2,  // only an existing file can be chosen
};
constexpr FileDialogFlag operator|(FileDialogFlag a, FileDialogFlag b) {
  return static_cast<FileDialogFlag>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
// True when every flag of want is in flags.
constexpr bool has_flags(FileDialogFlag flags, FileDialogFlag want) {
  return (static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(want)) ==
         static_cast<std::uint8_t>(want);
}
namespace dialog_flags {
using enum FileDialogFlag;
}  // namespace dialog_flags

// The file-dialog record: what the dialog is set up with, and the chosen path.
struct FileDialogRecord {
  FileDialogFlag flags = FileDialogFlag::none;
  // Pairs of description and pattern separated by '|', e.g. "VOB Files(*.VOB)|*.VOB|".
  std::string filter;
  std::string initial_dir;
  std::string default_ext;
  std::string file_name;  // default name on entry, chosen path on return
};

struct FilterEntry {
  std::string description;
  std::vector<std::string> patterns;  // "*.VOB"
};
std::vector<FilterEntry> parse_filter(const std::string& filter);

enum class Cursor { normal, wait };

struct Message {
  std::string text;
  std::string caption;
  MessageType type = MessageType::ok;
};

class Shell {
 public:
  virtual ~Shell() = default;

  virtual Answer message_box(const std::string& text, const std::string& caption,
                             MessageType type) = 0;
  // True with the chosen path in record.file_name; false when cancelled.
  virtual bool open_file_dialog(FileDialogRecord& record) = 0;
  virtual bool save_file_dialog(FileDialogRecord& record) = 0;
  // A folder chooser: true with the chosen folder in folder (which holds the
  // proposal on entry); false when cancelled or where there is no chooser.
  virtual bool choose_folder(const std::string& /*title*/, std::string& /*folder*/) {
    return false;
  }
  // A modal dialog of independent check boxes; false when cancelled.
  virtual bool choose(const std::string& title, const std::vector<std::string>& labels,
                      std::vector<bool>& checked) = 0;
  // Asks for a number from min to max (a dialog offers no other); value holds the
  // proposal on entry. False when cancelled.
  virtual bool ask_number(const std::string& title, const std::string& prompt, long long& value,
                          long long min, long long max) = 0;
  // A passing remark on what a command did or why it did nothing; no answer is
  // awaited (the window's status line, standard error on the command line).
  virtual void status(const std::string& /*text*/) {}
  // What a command wrote, once it succeeded: the window says so on its status
  // line; a terminal keeps quiet, as its exit status says it.
  virtual void written(const std::string& /*text*/) {}

  // Sets the cursor and returns the one that was current.
  virtual Cursor set_cursor(Cursor c) {
    Cursor old = cursor_;
    cursor_ = c;
    return old;
  }
  Cursor cursor() const { return cursor_; }

  // Long work: begin, then steps (false from step means the user cancelled), then end.
  virtual void progress_begin(const std::string& /*title*/, std::uint64_t /*total*/) {}
  virtual bool progress_step(std::uint64_t /*done*/) { return true; }
  virtual void progress_end() {}

 private:
  Cursor cursor_ = Cursor::normal;
};

}  // namespace quillon
