#include "cli/terminal_shell.h"

#include <unistd.h>

#include <cstdio>

#include "platform/file.h"

namespace quillon {

TerminalShell::TerminalShell() = default;

Answer TerminalShell::message_box(const std::string& text, const std::string& caption,
                                  MessageType type) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  if (type == MessageType::ok) {
    ++errors_;
    return Answer::ok;
  }
  std::fprintf(stderr, "%s: answered %s\n", caption.c_str(),
               assume_yes ? "Yes" : "No (use --yes to answer Yes)");
  return assume_yes ? Answer::yes : Answer::no;
}

bool TerminalShell::open_file_dialog(FileDialogRecord& record) {
  if (file_answers.empty()) return false;
  record.file_name = file_answers.front();
  file_answers.pop_front();
  return true;
}

bool TerminalShell::save_file_dialog(FileDialogRecord& record) {
  if (!file_answers.empty()) {
    record.file_name = file_answers.front();
    file_answers.pop_front();
  } else if (save_directory && !record.file_name.empty()) {
    std::string name = path_file_name(record.file_name);
    record.file_name = *save_directory + "/" + name;
  } else {
    return false;
  }
  saved_.push_back(record.file_name);
  return true;
}

bool TerminalShell::choose(const std::string&, const std::vector<std::string>& labels,
                           std::vector<bool>& checked) {
  if (!choice_answer) return false;
  checked = *choice_answer;
  checked.resize(labels.size(), false);
  return true;
}

bool TerminalShell::ask_number(const std::string&, const std::string&, long long&, long long,
                               long long) {
  return false;
}

void TerminalShell::status(const std::string& text) {
  std::fprintf(stderr, "quillon: %s\n", text.c_str());
}

void TerminalShell::progress_begin(const std::string& title, std::uint64_t total) {
  progress_tty_ = ::isatty(STDERR_FILENO) == 1;
  progress_title_ = title;
  progress_total_ = total;
  progress_last_ = 0;
}

bool TerminalShell::progress_step(std::uint64_t done) {
  if (!progress_tty_) return true;
  // A line about every percent is plenty on a terminal.
  std::uint64_t step = progress_total_ / 100 + 1;
  if (done < progress_last_ + step && done != progress_total_) return true;
  progress_last_ = done;
  unsigned pct = progress_total_ ? static_cast<unsigned>(done * 100 / progress_total_) : 100;
  std::fprintf(stderr, "\r%s: %llu of %llu records (%u%%)", progress_title_.c_str(),
               static_cast<unsigned long long>(done),
               static_cast<unsigned long long>(progress_total_), pct);
  std::fflush(stderr);
  return true;
}

void TerminalShell::progress_end() {
  if (progress_tty_) std::fprintf(stderr, "\n");
  progress_tty_ = false;
}

}  // namespace quillon
