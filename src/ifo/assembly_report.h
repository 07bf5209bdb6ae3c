#pragma once
// What one assembly reported. Every message with an OK button that a reader or
// the whole-file assembly shows is a problem: the assembly may go on with a
// zero field to find the next one, but an object built after a problem is not
// what the list file meant, so the command writes nothing unless forced.
//
// The shell of the assembly is wrapped: messages pass through to the real one
// and are counted. A few of each kind (by caption) are shown; the rest are
// only counted, so a list file of 65,535 empty chains does not print millions
// of identical lines.
#include <string>
#include <utility>
#include <vector>

#include "platform/shell.h"

namespace quillon {

class ReportingShell : public Shell {
 public:
  // Messages of one caption shown before the rest are only counted.
  static constexpr int kShownPerKind = 5;

  explicit ReportingShell(Shell& inner) : inner_(inner) {}

  Answer message_box(const std::string& text, const std::string& caption,
                     MessageType type) override;
  bool open_file_dialog(FileDialogRecord& record) override {
    return inner_.open_file_dialog(record);
  }
  bool save_file_dialog(FileDialogRecord& record) override {
    return inner_.save_file_dialog(record);
  }
  bool choose_folder(const std::string& title, std::string& folder) override {
    return inner_.choose_folder(title, folder);
  }
  bool choose(const std::string& title, const std::vector<std::string>& labels,
              std::vector<bool>& checked) override {
    return inner_.choose(title, labels, checked);
  }
  bool ask_number(const std::string& title, const std::string& prompt, long long& value,
                  long long min, long long max) override {
    return inner_.ask_number(title, prompt, value, min, max);
  }
  void status(const std::string& text) override { inner_.status(text); }
  Cursor set_cursor(Cursor c) override { return inner_.set_cursor(c); }
  void progress_begin(const std::string& title, std::uint64_t total) override {
    inner_.progress_begin(title, total);
  }
  bool progress_step(std::uint64_t done) override { return inner_.progress_step(done); }
  void progress_end() override { inner_.progress_end(); }

  // Problems reported so far, shown or not.
  int problems() const { return problems_; }
  // One message per kind that was cut short, saying how many were not shown.
  void show_counts();

 private:
  Shell& inner_;
  int problems_ = 0;
  std::vector<std::pair<std::string, int>> kinds_;  // caption, messages of it
};

}  // namespace quillon
