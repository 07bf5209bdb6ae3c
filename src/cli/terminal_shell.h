#pragma once
// Shell for the command line: messages go to standard error as "Caption: text",
// questions are answered from the options, file dialogs from names the
// subcommand set up beforehand.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace quillon {

class TerminalShell : public Shell {
 public:
  TerminalShell();
  Answer message_box(const std::string& text, const std::string& caption,
                     MessageType type) override;
  bool open_file_dialog(FileDialogRecord& record) override;
  bool save_file_dialog(FileDialogRecord& record) override;
  bool choose(const std::string& title, const std::vector<std::string>& labels,
              std::vector<bool>& checked) override;
  bool ask_number(const std::string& title, const std::string& prompt, long long& value,
                  long long min, long long max) override;
  void status(const std::string& text) override;
  void progress_begin(const std::string& title, std::uint64_t total) override;
  bool progress_step(std::uint64_t done) override;
  void progress_end() override;

  // Yes/No questions are answered Yes when set, else No.
  bool assume_yes = false;
  // Answers for the file dialogs, in order; an empty queue cancels.
  std::deque<std::string> file_answers;
  // For a save dialog with no queued answer: the dialog's default name inside this directory.
  std::optional<std::string> save_directory;
  std::optional<std::vector<bool>> choice_answer;

  // Messages with an OK button: errors and notices, not questions.
  int errors_shown() const { return errors_; }
  // Save dialogs answered so far: the paths they chose.
  const std::vector<std::string>& saved_paths() const { return saved_; }

 private:
  int errors_ = 0;
  std::vector<std::string> saved_;
  bool progress_tty_ = false;
  std::string progress_title_;
  std::uint64_t progress_total_ = 0;
  std::uint64_t progress_last_ = 0;
};

}  // namespace quillon
