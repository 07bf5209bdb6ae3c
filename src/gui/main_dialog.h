#pragma once
// The main dialog: the list box, the seven buttons, the dialog's own vertical
// scroll bar and the filled circle behind the list. It lays its controls out
// from the dialog template (291 x 188 dialog units) scaled to its size, and
// knows nothing of DVD files.
#include <QRect>
#include <QWidget>

class QListView;
class QPushButton;
class QScrollBar;

namespace quillon {

// Where the frame goes on a desktop: centred, or at the edge of a small one.
// The height is taken as 475 for centring, as it always has been.
QPoint frame_origin(const QRect& desktop);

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

  // The rectangle of a template control (dialog units) in pixels at the present size.
  QRect to_pixels(int x, int y, int w, int h) const;
  // The circle painted behind the list, in this widget's coordinates.
  QRect circle() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void lay_out();
  int client_width() const;

  QListView* list_;
  QScrollBar* bar_;
  QPushButton* buttons_[7];
};

}  // namespace quillon
