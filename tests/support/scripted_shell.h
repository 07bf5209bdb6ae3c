#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/shell.h"

namespace quillon {

// A shell for tests: answers come from queues, every message is recorded.
// An empty queue answers No / Cancel, so a test never waits.
class ScriptedShell : public Shell {
 public:
  Answer message_box(const std::string& text, const std::string& caption,
                     MessageType type) override;
  bool open_file_dialog(FileDialogRecord& record) override;
  bool save_file_dialog(FileDialogRecord& record) override;
  // Answered from the same queue as the file dialogs; the proposal is recorded.
  bool choose_folder(const std::string& title, std::string& folder) override;
  bool choose(const std::string& title, const std::vector<std::string>& labels,
              std::vector<bool>& checked) override;
  // Answers with the scripted number as it is, inside the range or not, and
  // records the range the dialog would have offered.
  bool ask_number(const std::string& title, const std::string& prompt, long long& value,
                  long long min, long long max) override;
  void status(const std::string& text) override { status_lines.push_back(text); }
  void written(const std::string& text) override { status_lines.push_back(text); }
  void progress_begin(const std::string& title, std::uint64_t total) override {
    progress_titles.push_back(title);
    progress_totals.push_back(total);
  }
  bool progress_step(std::uint64_t done) override;

  // Script.
  void answer(Answer a) { answers.push_back(a); }
  void answer_file(std::optional<std::string> path) { files.push_back(std::move(path)); }
  void answer_choices(std::optional<std::vector<bool>> boxes) {
    choices.push_back(std::move(boxes));
  }
  void answer_number(std::optional<long long> n) { numbers.push_back(n); }

  std::deque<Answer> answers;
  std::deque<std::optional<std::string>> files;  // nullopt = Cancel
  std::deque<std::optional<std::vector<bool>>> choices;
  std::deque<std::optional<long long>> numbers;
  // Cancel the progress at this step count (0 = never).
  std::uint64_t cancel_after_steps = 0;

  // Record.
  std::vector<Message> messages;
  std::vector<FileDialogRecord> dialogs;  // as they were shown, before the answer
  std::vector<std::string> choice_titles;
  std::vector<std::pair<long long, long long>> number_ranges;
  std::vector<std::string> status_lines;
  std::uint64_t progress_steps = 0;
  std::uint64_t last_progress = 0;           // the last step's count of work done
  std::vector<std::string> progress_titles;  // one per progress begun
  std::vector<std::uint64_t> progress_totals;
};

}  // namespace quillon
