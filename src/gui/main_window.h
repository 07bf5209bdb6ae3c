#pragma once
// The frame: menu, status line, the main dialog as its client, and the session it drives.
// Every button and menu item calls one command of the core and then draws
// what the core left in the listing and the scroll bar model.
#include <QMainWindow>
#include <QRect>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

#include "gui/main_dialog.h"
#include "gui/window_shell.h"
#include "platform/scroll_bar.h"
#include "session/session.h"

class QAction;
class QMenu;
class QListView;

namespace quillon {

class DialogSeam;
class ListingModel;

// A QScrollBar action as the scroll code the core takes; nothing for the
// actions the core ignores (dragging, top, bottom).
std::optional<ScrollCode> scroll_code_for_action(int action);

// The window's place as the settings file keeps it: "640x480@192,146" (size of
// the client, then the frame's top left corner). Nothing for a text of another form.
inline constexpr const char* kWindowKey = "qlln_window";
std::string format_geometry(const QRect& r);
std::optional<QRect> parse_geometry(const std::string& text);

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(SessionConfig config, DialogSeam* seam = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  Session& session() { return session_; }
  WindowShell& shell() { return shell_; }
  MainDialog* dialog() const { return dialog_; }
  ListingModel* model() const { return model_; }
  QAction* action(const QString& text) const;

  // Where the window was last closed, kept on one screen's available area;
  // the first time a 640 x 480 frame in the middle of the screen.
  void place_on_screen();
  QMenu* recent_menu() const { return recent_; }
  // As if chosen in the Open dialog (command line, drops).
  void open_file(const std::string& path);
  // Draws the listing, the selection and the scroll bar from the session.
  void refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the one vertical bar moves: the records of a page, a record's dump
  // lines and then the records beyond, or only the lines shown.
  enum class BarJob { records, record_lines, lines };
  BarJob bar_job() const;
  void run_command(const std::function<void(Session&)>& command);
  // Records through the core, whatever the view (Ctrl with the keys).
  void step_records(ScrollCode code);
  // The bar as the list's lines, where it stands for them.
  void mirror_lines();
  void wheel_steps(int delta);
  void fill_recent_menu();
  void remember_geometry();
  QString default_print_file() const;
  void scroll(ScrollCode code, std::int32_t position = 0);
  bool handle_key(QKeyEvent* event, bool in_list);
  void print_command();
  void help_command();
  void about_command();
  void on_selected_row(int row);
  void details();
  // HEX or Details, in or out; back out on an IFO contents page, on the line
  // the table or dump was opened from.
  void toggle_view(void (*command)(Session&));
  void copy_lines();
  void find_dialog();
  void find_again(bool backward);
  void run_find(const QString& text, bool backward);

  WindowShell shell_;
  Session session_;
  MainDialog* dialog_;
  ListingModel* model_;
  QMenu* recent_ = nullptr;
  QStringList find_history_;  // what Find looked for, the last first
  int wheel_rest_ = 0;        // wheel units not yet a whole notch
  bool busy_ = false;
  bool syncing_ = false;
};

}  // namespace quillon
