#pragma once
// The window's Shell: Qt message boxes, file dialogs, the check-box selection,
// the number question, the wait cursor and a progress dialog with Cancel.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell.h"

class QDialog;
class QProgressDialog;
class QWidget;

namespace quillon {

class DialogSeam;

// "Desc(*.A;*.B)|*.A;*.B|..." as Qt name filters: "Desc (*.A *.a *.B *.b)".
// Both letter cases are listed, as DVD files come in either.
QStringList qt_name_filters(const std::string& filter);

class WindowShell : public Shell {
 public:
  explicit WindowShell(DialogSeam* seam = nullptr);
  ~WindowShell() override;

  // Owner of every dialog shown from now on.
  void set_parent(QWidget* parent) { parent_ = parent; }
  QWidget* parent() const { return parent_; }

  Answer message_box(const std::string& text, const std::string& caption,
                     MessageType type) override;
  bool open_file_dialog(FileDialogRecord& record) override;
  bool save_file_dialog(FileDialogRecord& record) override;
  bool choose_folder(const std::string& title, std::string& folder) override;
  bool choose(const std::string& title, const std::vector<std::string>& labels,
              std::vector<bool>& checked) override;
  bool ask_number(const std::string& title, const std::string& prompt, long long& value,
                  long long min, long long max) override;
  void status(const std::string& text) override;
  void written(const std::string& text) override { status(text); }
  // Where status remarks go (the window's status bar).
  void set_status_sink(std::function<void(const QString&)> sink) { status_sink_ = std::move(sink); }
  Cursor set_cursor(Cursor c) override;
  void progress_begin(const std::string& title, std::uint64_t total) override;
  bool progress_step(std::uint64_t done) override;
  void progress_end() override;

  // Runs a modal dialog, through the seam when there is one.
  int run(QDialog& dialog);

 private:
  bool file_dialog(FileDialogRecord& record, bool save);
  void apply_cursor();

  DialogSeam* seam_;
  QWidget* parent_ = nullptr;
  // Shown only after a moment of work and never while another dialog is open:
  // over a file dialog or a question it would take the input meant for them.
  void show_progress_if_due();
  std::unique_ptr<QProgressDialog> progress_;
  QElapsedTimer progress_clock_;
  std::uint64_t progress_total_ = 0;
  int dialogs_open_ = 0;
  bool cursor_overridden_ = false;
  std::function<void(const QString&)> status_sink_;
};

}  // namespace quillon
