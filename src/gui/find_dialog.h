#pragma once
// Find: what to look for, and which way. The window runs the search; F3 and
// Shift+F3 repeat it without the dialog.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace quillon {

class FindDialog : public QDialog {
  Q_OBJECT

 public:
  // What exec() gives for each button; Cancel is QDialog::Rejected.
  enum Result { find_next = 1, find_previous = 2 };

  // history: the texts searched for before, the last first.
  FindDialog(const QString& hint, const QStringList& history, QWidget* parent);

  QString text() const;
  void set_text(const QString& text);
  QPushButton* next_button() const { return next_; }
  QPushButton* previous_button() const { return previous_; }

 private:
  QComboBox* text_;
  QLabel* hint_;
  QPushButton* next_;
  QPushButton* previous_;
};

}  // namespace quillon
