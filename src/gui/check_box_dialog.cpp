#include "gui/check_box_dialog.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPushButton>

namespace quillon {

namespace {

// Units of the dialog's grid in pixels from its font, so the dialog grows with
// the font: a horizontal unit is a quarter of the average character width, a
// vertical unit an eighth of the font height.
struct Units {
  double x, y;
  explicit Units(const QFontMetrics& fm) : x(fm.averageCharWidth() / 4.0), y(fm.height() / 8.0) {}
  QRect rect(int l, int t, int w, int h) const {
    return QRect(qRound(l * x), qRound(t * y), qRound(w * x), qRound(h * y));
  }
};

// Box tops in dialog units; more boxes than these go on at the same pitch.
constexpr int kBoxTops[] = {9, 24, 40, 56, 72};

}  // namespace

CheckBoxDialog::CheckBoxDialog(const std::string& title, const std::vector<std::string>& labels,
                               QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromStdString(title));
  setModal(true);
  Units u(fontMetrics());

  // OK and Cancel come first, so they lead the tab order.
  ok_ = new QPushButton(tr("OK"), this);
  ok_->setDefault(true);
  ok_->setGeometry(u.rect(186, 6, 50, 14));
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setGeometry(u.rect(186, 26, 50, 14));
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The labels may be longer than their 152 units in a wide font:
  // the boxes reach up to the buttons.
  const int box_right = ok_->geometry().left() - qRound(6 * u.x);
  int bottom = ok_->geometry().bottom();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    int top = i < std::size(kBoxTops) ? kBoxTops[i]
                                      : kBoxTops[std::size(kBoxTops) - 1] +
                                            16 * static_cast<int>(i + 1 - std::size(kBoxTops));
    auto* box = new QCheckBox(QString::fromStdString(labels[i]), this);
    box->setChecked(false);  // every opening starts with nothing chosen
    QRect r = u.rect(12, top, 152, 12);
    r.setRight(std::max(r.right(), box_right));
    r.setWidth(std::max(r.width(), box->sizeHint().width()));
    box->setGeometry(r);
    bottom = std::max(bottom, r.bottom());
    boxes_.push_back(box);
  }
  int width = std::max(u.rect(0, 0, 240, 0).width(), ok_->geometry().right() + qRound(4 * u.x));
  for (QCheckBox* b : boxes_)
    if (b->geometry().right() + 8 > ok_->geometry().left())
      width = std::max(width, b->geometry().right() + 8 + ok_->width() + qRound(8 * u.x));
  // Buttons follow a box that had to grow past them.
  if (width > u.rect(0, 0, 240, 0).width()) {
    int left = width - ok_->width() - qRound(4 * u.x);
    ok_->move(left, ok_->y());
    cancel_->move(left, cancel_->y());
  }
  setFixedSize(width, std::max(u.rect(0, 0, 0, 100).height(), bottom + qRound(12 * u.y)));
}

std::vector<bool> CheckBoxDialog::checked() const {
  std::vector<bool> out;
  for (const QCheckBox* b : boxes_) out.push_back(b->isChecked());
  return out;
}

}  // namespace quillon
