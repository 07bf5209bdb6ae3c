#include "gui/find_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillon {

FindDialog::FindDialog(const QString& hint, const QStringList& history, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Find"));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
  layout->addWidget(label);
  text_ = new QComboBox(this);
  text_->setObjectName(QStringLiteral("findText"));
  text_->setEditable(true);
  text_->setInsertPolicy(QComboBox::NoInsert);
  text_->addItems(history);
  text_->setMinimumContentsLength(32);
  label->setBuddy(text_);
  layout->addWidget(text_);
  hint_ = new QLabel(hint, this);
  hint_->setWordWrap(true);
  layout->addWidget(hint_);

  auto* buttons = new QDialogButtonBox(this);
  next_ = buttons->addButton(QStringLiteral("Find &Next"), QDialogButtonBox::AcceptRole);
  previous_ = buttons->addButton(QStringLiteral("Find &Previous"), QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Cancel);
  next_->setDefault(true);
  connect(next_, &QPushButton::clicked, this, [this] { done(find_next); });
  connect(previous_, &QPushButton::clicked, this, [this] { done(find_previous); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // The text is there to be typed over.
  text_->lineEdit()->selectAll();
  text_->setFocus();
}

QString FindDialog::text() const {
  return text_->currentText();
}

void FindDialog::set_text(const QString& text) {
  text_->setEditText(text);
}

}  // namespace quillon
