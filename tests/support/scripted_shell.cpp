#include "support/scripted_shell.h"

namespace quillon {

Answer ScriptedShell::message_box(const std::string& text, const std::string& caption,
                                  MessageType type) {
  messages.push_back({text, caption, type});
  if (type == MessageType::ok) return Answer::ok;
  if (answers.empty()) return Answer::no;
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

namespace {
bool take_file(std::deque<std::optional<std::string>>& files, FileDialogRecord& record) {
  if (files.empty() || !files.front()) {
    if (!files.empty()) files.pop_front();
    return false;
  }
  record.file_name = *files.front();
  files.pop_front();
  return true;
}
}  // namespace

bool ScriptedShell::open_file_dialog(FileDialogRecord& record) {
  dialogs.push_back(record);
  return take_file(files, record);
}

bool ScriptedShell::choose_folder(const std::string& title, std::string& folder) {
  FileDialogRecord record;
  record.filter = title;
  record.initial_dir = folder;
  dialogs.push_back(record);
  if (!take_file(files, record)) return false;
  folder = record.file_name;
  return true;
}

bool ScriptedShell::save_file_dialog(FileDialogRecord& record) {
  dialogs.push_back(record);
  return take_file(files, record);
}

bool ScriptedShell::choose(const std::string& title, const std::vector<std::string>& labels,
                           std::vector<bool>& checked) {
  choice_titles.push_back(title);
  if (choices.empty() || !choices.front()) {
    if (!choices.empty()) choices.pop_front();
    return false;
  }
  checked = *choices.front();
  checked.resize(labels.size(), false);
  choices.pop_front();
  return true;
}

bool ScriptedShell::ask_number(const std::string&, const std::string&, long long& value,
                               long long min, long long max) {
  number_ranges.emplace_back(min, max);
  if (numbers.empty() || !numbers.front()) {
    if (!numbers.empty()) numbers.pop_front();
    return false;
  }
  value = *numbers.front();
  numbers.pop_front();
  return true;
}

bool ScriptedShell::progress_step(std::uint64_t done) {
  ++progress_steps;
  last_progress = done;
  return cancel_after_steps == 0 || progress_steps < cancel_after_steps;
}

}  // namespace quillon
