#pragma once
// The tests' seam: answers each dialog from a script and records what it saw.
// A dialog nobody scripted is cancelled (message boxes: OK / No), so a test
// never waits.
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <deque>
#include <functional>
#include <vector>

#include "gui/check_box_dialog.h"
#include "gui/dialog_seam.h"
#include "gui/find_dialog.h"

namespace quillon::test {

struct SeenDialog {
  QString kind;  // "message", "file", "choose", "number", "find", "print", "other"
  QString title;
  QString text;  // message text, the number prompt, or the text Find proposes
  QStringList filters;
  QString proposed_name;  // the default file name proposed
  QString directory;
  int file_mode = -1;
  int accept_mode = -1;
  QMessageBox::StandardButtons buttons;
  QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  QStringList boxes;
  std::vector<bool> checked;      // the boxes as the dialog opened
  int minimum = 0, maximum = 0;   // the number dialog's range
  QString doc_name, output_file;  // the printer as the print dialog opened
};

class ScriptedDialogs : public DialogSeam {
 public:
  using Step = std::function<int(QDialog&)>;

  int run(QDialog& d) override {
    seen.push_back(describe(d));
    if (script.empty()) {
      auto* fd = qobject_cast<QFileDialog*>(&d);
      if (fd && !save_directory.isEmpty() && fd->acceptMode() == QFileDialog::AcceptSave) {
        // Save dialogs nobody scripted take their proposed name in save_directory.
        const QString name = seen.back().proposed_name;
        fd->selectFile(save_directory + "/" +
                       (name.isEmpty() ? QStringLiteral("out%1").arg(seen.size()) : name));
        return int(QDialog::Accepted);
      }
      if (auto* box = qobject_cast<QMessageBox*>(&d))
        return box->standardButtons() & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
      return QDialog::Rejected;
    }
    Step step = std::move(script.front());
    script.pop_front();
    return step(d);
  }
  void progress(QProgressDialog& p) override {
    ++progress_calls;
    if (cancel_at_progress && progress_calls >= cancel_at_progress) p.cancel();
  }

  // Script steps.
  void file(const QString& path) {
    script.push_back([path](QDialog& d) {
      auto* fd = qobject_cast<QFileDialog*>(&d);
      if (!fd) return int(QDialog::Rejected);
      fd->selectFile(path);
      return int(QDialog::Accepted);
    });
  }
  void cancel() {
    script.push_back([](QDialog&) { return int(QDialog::Rejected); });
  }
  void button(QMessageBox::StandardButton b) {
    script.push_back([b](QDialog&) { return int(b); });
  }
  void boxes(std::vector<bool> want) {
    script.push_back([want](QDialog& d) {
      auto* cd = qobject_cast<CheckBoxDialog*>(&d);
      if (!cd) return int(QDialog::Rejected);
      for (qsizetype i = 0; i < cd->boxes().size() && static_cast<std::size_t>(i) < want.size();
           ++i)
        cd->boxes()[i]->setChecked(want[static_cast<std::size_t>(i)]);
      return int(QDialog::Accepted);
    });
  }
  void number(int n) {
    script.push_back([n](QDialog& d) {
      auto* id = qobject_cast<QInputDialog*>(&d);
      if (!id) return int(QDialog::Rejected);
      id->setIntValue(n);
      return int(QDialog::Accepted);
    });
  }
  // Types text into the Find dialog and presses Find Next (or Find Previous).
  void find(const QString& text, bool previous = false) {
    script.push_back([text, previous](QDialog& d) {
      auto* fd = qobject_cast<FindDialog*>(&d);
      if (!fd) return int(QDialog::Rejected);
      fd->set_text(text);
      return int(previous ? FindDialog::find_previous : FindDialog::find_next);
    });
  }
  void print_to(const QString& pdf) {
    script.push_back([pdf](QDialog& d) {
      auto* pd = qobject_cast<QPrintDialog*>(&d);
      if (!pd) return int(QDialog::Rejected);
      pd->printer()->setOutputFormat(QPrinter::PdfFormat);
      pd->printer()->setOutputFileName(pdf);
      return int(QDialog::Accepted);
    });
  }

  std::vector<SeenDialog> messages() const {
    std::vector<SeenDialog> out;
    for (const auto& s : seen)
      if (s.kind == "message") out.push_back(s);
    return out;
  }
  bool saw_message_containing(const QString& part) const {
    for (const auto& s : seen)
      if (s.kind == "message" && s.text.contains(part)) return true;
    return false;
  }

  std::deque<Step> script;
  std::vector<SeenDialog> seen;
  QString save_directory;
  int progress_calls = 0;
  int cancel_at_progress = 0;

 private:
  static SeenDialog describe(QDialog& d) {
    SeenDialog s;
    s.title = d.windowTitle();
    if (auto* box = qobject_cast<QMessageBox*>(&d)) {
      s.kind = "message";
      s.text = box->text();
      s.buttons = box->standardButtons();
      if (box->defaultButton()) s.default_button = box->standardButton(box->defaultButton());
    } else if (auto* fd = qobject_cast<QFileDialog*>(&d)) {
      s.kind = "file";
      s.filters = fd->nameFilters();
      s.directory = fd->directory().absolutePath();
      s.file_mode = fd->fileMode();
      s.accept_mode = fd->acceptMode();
      // The name typed in for the user: the proposed default.
      if (auto* edit = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        s.proposed_name = edit->text();
    } else if (auto* cd = qobject_cast<CheckBoxDialog*>(&d)) {
      s.kind = "choose";
      for (const QCheckBox* b : cd->boxes()) s.boxes << b->text();
      s.checked = cd->checked();
    } else if (auto* id = qobject_cast<QInputDialog*>(&d)) {
      s.kind = "number";
      s.text = id->labelText();
      s.minimum = id->intMinimum();
      s.maximum = id->intMaximum();
    } else if (auto* fd = qobject_cast<FindDialog*>(&d)) {
      s.kind = "find";
      s.text = fd->text();
    } else if (auto* pd = qobject_cast<QPrintDialog*>(&d)) {
      s.kind = "print";
      s.doc_name = pd->printer()->docName();
      s.output_file = pd->printer()->outputFileName();
    } else {
      s.kind = "other";
    }
    return s;
  }
};

}  // namespace quillon::test
