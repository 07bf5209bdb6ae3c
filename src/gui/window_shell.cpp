#include "gui/window_shell.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <climits>

#include "gui/check_box_dialog.h"
#include "gui/dialog_seam.h"

namespace quillon {

namespace {

QString from_local(const std::string& s) {
  return QFile::decodeName(QByteArray::fromStdString(s));
}
std::string to_local(const QString& s) {
  return QFile::encodeName(s).toStdString();
}

// Progress is shown in thousandths, so totals beyond int range still fit.
constexpr int kProgressSteps = 1000;

}  // namespace

QStringList qt_name_filters(const std::string& filter) {
  QStringList out;
  for (const FilterEntry& e : parse_filter(filter)) {
    QString desc = QString::fromStdString(e.description).trimmed();
    // "VOB Files(*.VOB)" already names its patterns; Qt wants them once, after a blank.
    if (desc.endsWith(')')) {
      qsizetype open = desc.lastIndexOf('(');
      if (open > 0) desc = desc.left(open).trimmed();
    }
    QStringList patterns;
    for (const std::string& p : e.patterns) {
      QString q = QString::fromStdString(p);
      if (!patterns.contains(q)) patterns << q;
      if (!patterns.contains(q.toLower())) patterns << q.toLower();
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    out << QStringLiteral("%1 (%2)").arg(desc, patterns.join(' '));
  }
  return out;
}

WindowShell::WindowShell(DialogSeam* seam) : seam_(seam) {}

WindowShell::~WindowShell() {
  progress_.reset();
  if (cursor_overridden_) QApplication::restoreOverrideCursor();
}

int WindowShell::run(QDialog& dialog) {
  // A question during long work (a file that can not be written) is answered
  // with the progress out of the way; the progress comes back after it.
  const bool hide_progress = progress_ && progress_->isVisible();
  if (hide_progress) progress_->hide();
  ++dialogs_open_;
  const int result = seam_ ? seam_->run(dialog) : dialog.exec();
  --dialogs_open_;
  if (hide_progress && progress_) progress_->show();
  return result;
}

Answer WindowShell::message_box(const std::string& text, const std::string& caption,
                                MessageType type) {
  const bool question = type != MessageType::ok;
  QMessageBox box(question ? QMessageBox::Question : QMessageBox::Warning,
                  QString::fromStdString(caption), from_local(text),
                  question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent_);
  box.setDefaultButton(!question                                ? QMessageBox::Ok
                       : type == MessageType::yes_no_default_no ? QMessageBox::No
                                                                : QMessageBox::Yes);
  // A message box must be answerable even while a long operation holds the wait cursor.
  const bool overridden = cursor_overridden_;
  if (overridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
  int result = run(box);
  if (overridden) QApplication::restoreOverrideCursor();
  if (!question) return Answer::ok;
  return result == QMessageBox::Yes ? Answer::yes : Answer::no;
}

bool WindowShell::file_dialog(FileDialogRecord& record, bool save) {
  QFileDialog dlg(parent_);
  if (seam_) dlg.setOption(QFileDialog::DontUseNativeDialog);
  const bool must_exist = !save && has_flags(record.flags, FileDialogFlag::file_must_exist);
  // An open dialog that allows new names is a save dialog to the desktop's
  // file chooser, which would otherwise refuse a name that does not exist yet.
  dlg.setAcceptMode(must_exist ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dlg.setFileMode(must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The question about replacing is asked below, where a seam can answer it too.
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters = qt_name_filters(record.filter);
  if (!filters.isEmpty()) dlg.setNameFilters(filters);
  if (!record.default_ext.empty()) dlg.setDefaultSuffix(from_local(record.default_ext));
  QString dir = from_local(record.initial_dir);
  if (!dir.isEmpty() && QFileInfo(dir).isDir()) dlg.setDirectory(dir);
  if (!record.file_name.empty()) {
    QFileInfo name(from_local(record.file_name));
    if (name.path() != QStringLiteral(".") && name.dir().exists()) dlg.setDirectory(name.path());
    dlg.selectFile(name.fileName());
  }

  const bool overridden = cursor_overridden_;
  if (overridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
  bool accepted = run(dlg) == QDialog::Accepted;
  if (overridden) QApplication::restoreOverrideCursor();
  if (!accepted) return false;
  QStringList chosen = dlg.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
  QString path = chosen.front();
  // A FIFO or device chosen is handed on: opening it says why it is refused.
  if (must_exist && !QFileInfo::exists(path)) return false;
  if (save && QFileInfo::exists(path)) {
    QString text = QStringLiteral("%1 already exists.\nDo you want to replace it?")
                       .arg(QFileInfo(path).fileName());
    if (message_box(to_local(text), "Confirm Save As", MessageType::yes_no) != Answer::yes)
      return false;
  }
  record.file_name = to_local(path);
  return true;
}

bool WindowShell::choose_folder(const std::string& title, std::string& folder) {
  QFileDialog dlg(parent_, from_local(title));
  if (seam_) dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly);
  QString dir = from_local(folder);
  if (!dir.isEmpty() && QFileInfo(dir).isDir()) dlg.setDirectory(dir);
  if (run(dlg) != QDialog::Accepted) return false;
  QStringList chosen = dlg.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return false;
  folder = to_local(chosen.front());
  return true;
}

bool WindowShell::open_file_dialog(FileDialogRecord& record) {
  return file_dialog(record, false);
}

bool WindowShell::save_file_dialog(FileDialogRecord& record) {
  return file_dialog(record, true);
}

bool WindowShell::choose(const std::string& title, const std::vector<std::string>& labels,
                         std::vector<bool>& checked) {
  CheckBoxDialog dlg(title, labels, parent_);
  if (run(dlg) != QDialog::Accepted) return false;
  checked = dlg.checked();
  return true;
}

bool WindowShell::ask_number(const std::string& title, const std::string& prompt, long long& value,
                             long long min, long long max) {
  QInputDialog dlg(parent_);
  dlg.setWindowTitle(QString::fromStdString(title));
  dlg.setLabelText(QString::fromStdString(prompt));
  dlg.setInputMode(QInputDialog::IntInput);
  // The spin box refuses what lies outside the range; the range itself is cut to what it holds.
  auto to_int = [](long long v) {
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
  };
  dlg.setIntRange(to_int(min), to_int(max));
  dlg.setIntValue(to_int(value));
  if (run(dlg) != QDialog::Accepted) return false;
  value = dlg.intValue();
  return true;
}

void WindowShell::status(const std::string& text) {
  if (status_sink_) status_sink_(from_local(text));
}

Cursor WindowShell::set_cursor(Cursor c) {
  Cursor old = Shell::set_cursor(c);
  apply_cursor();
  return old;
}

void WindowShell::apply_cursor() {
  // While the progress dialog is up its Cancel button must look pressable.
  const bool want_wait = cursor() == Cursor::wait && !progress_;
  if (want_wait && !cursor_overridden_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_overridden_ = true;
  } else if (!want_wait && cursor_overridden_) {
    QApplication::restoreOverrideCursor();
    cursor_overridden_ = false;
  }
}

void WindowShell::progress_begin(const std::string& title, std::uint64_t total) {
  progress_ = std::make_unique<QProgressDialog>(
      QString::fromStdString(title), QStringLiteral("Cancel"), 0, kProgressSteps, parent_);
  progress_->setWindowTitle(QString::fromStdString(title));
  progress_->setWindowModality(Qt::ApplicationModal);
  progress_->setAutoClose(false);
  progress_->setAutoReset(false);
  // The dialog never shows itself (its own timer would put it over any dialog
  // open at the time); show_progress_if_due decides.
  progress_->setMinimumDuration(INT_MAX);
  progress_->setValue(0);
  progress_->hide();
  progress_clock_.start();
  progress_total_ = total;
  apply_cursor();
}

void WindowShell::show_progress_if_due() {
  if (!progress_ || progress_->isVisible() || dialogs_open_ > 0) return;
  if (progress_clock_.elapsed() < 300) return;
  progress_->show();
}

bool WindowShell::progress_step(std::uint64_t done) {
  if (!progress_) return true;
  int value = kProgressSteps;
  if (progress_total_ > 0 && done < progress_total_)
    value = static_cast<int>(done * kProgressSteps / progress_total_);
  if (value != progress_->value()) progress_->setValue(value);
  show_progress_if_due();
  // Keeps the window drawn and lets Cancel be pressed.
  QCoreApplication::processEvents();
  if (seam_) seam_->progress(*progress_);
  return !progress_->wasCanceled();
}

void WindowShell::progress_end() {
  progress_.reset();
  apply_cursor();
}

}  // namespace quillon
