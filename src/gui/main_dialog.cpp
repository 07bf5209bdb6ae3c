#include "gui/main_dialog.h"

#include <QFontDatabase>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace quillon {

namespace {

constexpr int kTemplateWidth = 291;
constexpr int kTemplateHeight = 188;

struct ButtonRow {
  const char* text;
  int x, y, w, h;
};
// In template order: Assemble, Extract, Details, HEX, Clear, Cancel, Go To.
constexpr ButtonRow kButtons[] = {
    {"Assemble", 23, 161, 40, 10}, {"Extract", 68, 161, 40, 10}, {"Details", 112, 161, 36, 10},
    {"HEX", 152, 161, 36, 10},     {"Clear", 192, 161, 36, 10},  {"Cancel", 231, 161, 36, 10},
    {"Go To", 231, 173, 36, 10},
};

// The list box of the template reaches y = 163 and so under the buttons at
// 161; a list box keeps to whole lines, which ended it above them. Here it
// stops two units short of the buttons.
constexpr int kListX = 4, kListY = 4, kListW = 272, kListH = 161 - 2 - 4;

}  // namespace

QPoint frame_origin(const QRect& desktop) {
  const int right = desktop.x() + desktop.width();
  const int bottom = desktop.y() + desktop.height();
  return QPoint(right > 640 ? (right - 640) / 2 : 0, bottom > 475 ? (bottom - 475) / 2 : 0);
}

MainDialog::MainDialog(QWidget* parent) : QWidget(parent) {
  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("listing"));
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setWordWrap(false);
  // Hex dumps and tables line up only in a fixed-width font.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setStyleHint(QFont::Monospace);
  list_->setFont(fixed);

  for (int i = 0; i < 7; ++i) {
    buttons_[i] = new QPushButton(QString::fromLatin1(kButtons[i].text), this);
    buttons_[i]->setObjectName(QString::fromLatin1(kButtons[i].text));
    buttons_[i]->setAutoDefault(false);
  }

  // The dialog's own scroll bar pages through records; the list box's bar only
  // scrolls the lines that are shown.
  bar_ = new QScrollBar(Qt::Vertical, this);
  bar_->setObjectName(QStringLiteral("records"));
  bar_->setTracking(false);
  bar_->setSingleStep(1);
  bar_->setPageStep(1);
  bar_->hide();
  lay_out();
}

QPushButton* MainDialog::button(Button b) const {
  return buttons_[static_cast<int>(b)];
}

void MainDialog::set_bar_shown(bool shown) {
  if (bar_->isVisibleTo(this) == shown) return;
  bar_->setVisible(shown);
  lay_out();
  update();
}

int MainDialog::client_width() const {
  // A dialog's scroll bar takes its room from the client area.
  return width() - (bar_->isVisibleTo(this) ? bar_->sizeHint().width() : 0);
}

QRect MainDialog::to_pixels(int x, int y, int w, int h) const {
  const double sx = static_cast<double>(client_width()) / kTemplateWidth;
  const double sy = static_cast<double>(height()) / kTemplateHeight;
  const int left = qRound(x * sx), top = qRound(y * sy);
  return QRect(left, top, qRound((x + w) * sx) - left, qRound((y + h) * sy) - top);
}

QRect MainDialog::circle() const {
  // The client rectangle made square on its width and moved up and left by a
  // quarter of it: a circle of diameter w centred at (w/4, w/4).
  const int w = client_width();
  return QRect(-w / 4, -w / 4, w, w);
}

void MainDialog::lay_out() {
  list_->setGeometry(to_pixels(kListX, kListY, kListW, kListH));
  for (int i = 0; i < 7; ++i) {
    const ButtonRow& b = kButtons[i];
    buttons_[i]->setGeometry(to_pixels(b.x, b.y, b.w, b.h));
  }
  const int bw = bar_->sizeHint().width();
  bar_->setGeometry(width() - bw, 0, bw, height());
}

void MainDialog::resizeEvent(QResizeEvent*) {
  lay_out();
}

void MainDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor::fromRgb(kCircleColour));
  p.setPen(QPen(palette().color(QPalette::WindowText), 1));
  p.drawEllipse(circle());
}

}  // namespace quillon
