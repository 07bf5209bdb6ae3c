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

enum class MessageType { ok = 0, yes_no = 4 };
enum class Answer { ok, yes, no, cancel };

// File-dialog flags as the dialogs are asked for them.
namespace dialog_flags {
constexpr std::uint32_t hide_read_only = 0x0004;
constexpr std::uint32_t path_must_exist = 0x0800;
constexpr std::uint32_t file_must_exist = 0x1000;
}  // namespace dialog_flags

// The file-dialog record: what the dialog is set up with, and the chosen path.
struct FileDialogRecord {
  std::uint32_t flags = 0;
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
  // A modal dialog of independent check boxes; false when cancelled.
  virtual bool choose(const std::string& title, const std::vector<std::string>& labels,
                      std::vector<bool>& checked) = 0;
  // Asks for a number; false when cancelled.
  virtual bool ask_number(const std::string& title, const std::string& prompt,
                          long long& value) = 0;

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
