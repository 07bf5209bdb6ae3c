#include "gui/gui_main.h"

#include <QApplication>
#include <QFile>

#include "gui/main_window.h"

namespace quillon {

bool open_from_arguments(MainWindow& window, const QStringList& args) {
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i].startsWith('-')) continue;
    window.open_file(QFile::encodeName(args[i]).toStdString());
    return true;
  }
  return false;
}

int gui_main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quillon"));
  // No display name: the platform would add it to every dialog's title, cutting
  // the short ones ("Select what to extract (demux)"); the main window names itself.
  MainWindow window(default_config());
  window.show();
  window.place_on_screen();
  // Qt has taken its own options out of the arguments by now.
  open_from_arguments(window, QApplication::arguments());
  return app.exec();
}

}  // namespace quillon
