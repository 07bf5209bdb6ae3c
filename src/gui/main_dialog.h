#pragma once
// The main dialog: the list box, the seven buttons, the records scroll bar and
// the filled circle behind the list. The list keeps its place as a proportion
// of a 291 x 188 grid stretched over the dialog; the buttons stand in one row
// under it and never get smaller than their text in the present font needs;
// where the row does not fit (a large font on a small screen) it wraps onto
// two rows. It knows nothing of DVD files.
#include <QRect>
#include <QWidget>

class QListView;
class QPushButton;
class QScrollBar;

namespace quillon {

// Where a 640 x 480 frame goes on a screen's available area: centred on it, or
// at its top left corner when the area is smaller. Centring counts 475 rows,
// which puts the frame a little nearer the top than the bottom.
QPoint frame_origin(const QRect& available);

// The circle's colour.
inline constexpr QRgb kCircleColour = 0xFFCDB800;  // 205, 184, 0

class MainDialog : public QWidget {
  Q_OBJECT

 public:
  enum class Button { assemble, extract, details, hex, clear, cancel, go_to };

  explicit MainDialog(QWidget* parent = nullptr);

  QListView* list() const { return list_; }
  QScrollBar* scroll_bar() const { return bar_; }
  QPushButton* button(Button b) const;
  // Shows or hides the records scroll bar; the controls make room for it.
  void set_bar_shown(bool shown);
  // The smallest size at which every button shows its whole text beside its
  // neighbours, on two rows when the row of six does not fit.
  QSize minimumSizeHint() const override;
  // Whether the buttons are on two rows at the present width.
  bool buttons_wrapped() const;
  // The least width at which the seven buttons stand in one row, with the
  // records bar beside them.
  int one_row_width() const;

  // A rectangle of the 291 x 188 grid in pixels at the present size.
  QRect to_pixels(int x, int y, int w, int h) const;
  // The circle painted behind the list, in this widget's coordinates.
  QRect circle() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void lay_out();
  int client_width() const;
  int bar_width() const;
  int button_height() const;
  int widest_button() const;
  int row_width(int across) const;
  int gap() const;

  QListView* list_;
  QScrollBar* bar_;
  QPushButton* buttons_[7];
};

}  // namespace quillon
