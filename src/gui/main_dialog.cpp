#include "gui/main_dialog.h"

#include <QEvent>
#include <QFontDatabase>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

constexpr int kGridWidth = 291;
constexpr int kGridHeight = 188;

// In reading order along the row under the list.
constexpr const char* kButtonTexts[] = {"Assemble", "Extract", "Details", "HEX",
                                        "Clear",    "Cancel",  "Go To"};
constexpr int kButtonCount = 7;

// The list reaches down to a little above the buttons.
constexpr int kListX = 4, kListY = 4, kListW = 272;
// Wrapped, the first row holds at least this many of the seven.
constexpr int kWrappedFirstRow = 4;

}  // namespace

QPoint frame_origin(const QRect& available) {
  const int x = available.width() > 640 ? (available.width() - 640) / 2 : 0;
  const int y = available.height() > 475 ? (available.height() - 475) / 2 : 0;
  return available.topLeft() + QPoint(x, y);
}

MainDialog::MainDialog(QWidget* parent) : QWidget(parent) {
  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("listing"));
  list_->setUniformItemSizes(true);
  // Shift and Ctrl select several lines for Copy; HEX and Details take the current one.
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setWordWrap(false);
  // Hex dumps and tables line up only in a fixed-width font.
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setStyleHint(QFont::Monospace);
  if (font().pointSizeF() > 0) fixed.setPointSizeF(font().pointSizeF());
  list_->setFont(fixed);

  for (int i = 0; i < kButtonCount; ++i) {
    buttons_[i] = new QPushButton(QString::fromLatin1(kButtonTexts[i]), this);
    buttons_[i]->setObjectName(QString::fromLatin1(kButtonTexts[i]));
    // Return on a focused button presses it, as Space does.
    buttons_[i]->setAutoDefault(true);
  }

  // The dialog's own scroll bar pages through records; while it shows, the
  // window turns the list box's bar off and has this one reach the lines too.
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
  updateGeometry();
  lay_out();
  update();
}

int MainDialog::bar_width() const {
  return bar_->isVisibleTo(this) ? bar_->sizeHint().width() : 0;
}

int MainDialog::client_width() const {
  // The records bar takes its room from the right edge.
  return width() - bar_width();
}

int MainDialog::button_height() const {
  int h = 0;
  for (const QPushButton* b : buttons_) h = std::max(h, b->sizeHint().height());
  return h;
}

int MainDialog::gap() const {
  return std::max(2, fontMetrics().height() / 4);
}

QRect MainDialog::to_pixels(int x, int y, int w, int h) const {
  const double sx = static_cast<double>(client_width()) / kGridWidth;
  const double sy = static_cast<double>(height()) / kGridHeight;
  const int left = qRound(x * sx), top = qRound(y * sy);
  return QRect(left, top, qRound((x + w) * sx) - left, qRound((y + h) * sy) - top);
}

QRect MainDialog::circle() const {
  // The client area made square on its width and moved up and left by a
  // quarter of it: a circle of diameter w centred at (w/4, w/4).
  const int w = client_width();
  return QRect(-w / 4, -w / 4, w, w);
}

int MainDialog::one_row_width() const {
  // Counted with the records bar, which shows as soon as a file is open.
  const int bar = bar_->sizeHint().width();
  return row_width(kButtonCount) - bar_width() + bar;
}

int MainDialog::widest_button() const {
  int w = 0;
  for (const QPushButton* b : buttons_) w = std::max(w, b->sizeHint().width());
  return w;
}

int MainDialog::row_width(int across) const {
  // Buttons of one width side by side under the list, as wide as it is.
  const int g = gap();
  const int row = across * widest_button() + (across - 1) * g;
  return static_cast<int>(std::ceil(static_cast<double>(row) * kGridWidth / kListW)) + 1 +
         bar_width();
}

QSize MainDialog::minimumSizeHint() const {
  // Where the row of seven does not fit, the buttons go on two rows of at
  // least four and three: a large font still fits a small screen.
  const int width = row_width(kWrappedFirstRow);
  const int g = gap();
  // Six lines of the list above the two rows of buttons.
  const int list_lines = 6 * (list_->fontMetrics().height() + 2) + 2 * list_->frameWidth() +
                         list_->horizontalScrollBar()->sizeHint().height();
  const int height = 2 * g + list_lines + g + 2 * button_height() + g / 2 + g;
  return QSize(width, height);
}

bool MainDialog::buttons_wrapped() const {
  return width() < row_width(kButtonCount);
}

void MainDialog::lay_out() {
  const int bh = button_height(), g = gap();
  // As many of the seven as fit in a row under the list, spread over its
  // width; the rest on a second row at the right, under the last of them.
  int across = kButtonCount;
  while (across > kWrappedFirstRow && row_width(across) > width()) --across;
  const int last_row = height() - g - bh;
  const int first_row = across < kButtonCount ? last_row - g / 2 - bh : last_row;
  const QRect under = to_pixels(kListX, kListY, kListW, 0);
  const int left = under.left(), right = under.left() + under.width();
  const int w = std::max(widest_button(), (right - left - (across - 1) * g) / across);
  for (int i = 0; i < across; ++i) buttons_[i]->setGeometry(left + i * (w + g), first_row, w, bh);
  for (int i = kButtonCount - 1, slot = 0; i >= across; --i, ++slot)
    buttons_[i]->setGeometry(right - (slot + 1) * w - slot * g, last_row, w, bh);
  list_->setGeometry(under.left(), under.top(), under.width(),
                     std::max(0, first_row - g - under.top()));
  const int bw = bar_->sizeHint().width();
  bar_->setGeometry(width() - bw, 0, bw, height());
}

void MainDialog::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Buttons grow with a larger font, and so does the least room they need.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    // The list keeps its fixed-width family but takes the dialog's size.
    QFont fixed = list_->font();
    if (font().pointSizeF() > 0 && fixed.pointSizeF() != font().pointSizeF()) {
      fixed.setPointSizeF(font().pointSizeF());
      list_->setFont(fixed);
    }
    updateGeometry();
    lay_out();
  }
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
