#pragma once
// Where the window hands a modal dialog to a person. Tests and the screenshot
// tool put a seam in between that fills in the dialog and ends it, so nothing
// ever waits on someone at a keyboard.
class QDialog;
class QProgressDialog;

namespace quillon {

class DialogSeam {
 public:
  virtual ~DialogSeam() = default;
  // Answers a dialog that is set up and ready to run; returns what exec() would:
  // QDialog::Accepted/Rejected, or the pressed QMessageBox::StandardButton.
  virtual int run(QDialog& dialog) = 0;
  // Called at each step of a progress dialog; a seam may press Cancel here.
  virtual void progress(QProgressDialog& /*dialog*/) {}
};

}  // namespace quillon
