#pragma once
// A small modal dialog of independent check boxes with OK and Cancel at the
// right, on a grid of 240 x 100 units of its font.
#include <QDialog>
#include <QList>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;

namespace quillon {

class CheckBoxDialog : public QDialog {
  Q_OBJECT

 public:
  CheckBoxDialog(const std::string& title, const std::vector<std::string>& labels, QWidget* parent);

  const QList<QCheckBox*>& boxes() const { return boxes_; }
  std::vector<bool> checked() const;
  QPushButton* ok_button() const { return ok_; }

 private:
  QList<QCheckBox*> boxes_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace quillon
