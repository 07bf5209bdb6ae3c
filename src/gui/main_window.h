#pragma once
// The frame: menu, the main dialog as its client, and the session it drives.
// Every button and menu item calls one command of the core and then draws
// what the core left in the listing and the scroll bar model.
#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>

#include "gui/main_dialog.h"
#include "gui/window_shell.h"
#include "platform/scroll_bar.h"
#include "session/session.h"

class QAction;
class QListView;

namespace quillon {

class DialogSeam;
class ListingModel;

// A QScrollBar action as the scroll code the core takes; nothing for the
// actions the core ignores (dragging, top, bottom).
std::optional<ScrollCode> scroll_code_for_action(int action);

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

  // Size 640 x 480 and the place on the screen the frame has always had.
  void place_on_screen();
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
  void run_command(const std::function<void(Session&)>& command);
  void scroll(ScrollCode code, std::int32_t position = 0);
  bool handle_key(QKeyEvent* event, bool in_list);
  void print_command();
  void help_command();
  void about_command();
  void on_selected_row(int row);

  WindowShell shell_;
  Session session_;
  MainDialog* dialog_;
  ListingModel* model_;
  bool busy_ = false;
  bool syncing_ = false;
};

}  // namespace quillon
