#include "gui/gui_main.h"

#include <QApplication>
#include <QFile>

#include "gui/main_window.h"

namespace quillon {

int gui_main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quillon"));
  QApplication::setApplicationDisplayName(QStringLiteral("DVD Quillon Tool"));
  MainWindow window(default_config());
  window.show();
  window.place_on_screen();
  // Qt has taken its own options out; the first other argument that is not an
  // option is the file to open.
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i].startsWith('-')) continue;
    window.open_file(QFile::encodeName(args[i]).toStdString());
    break;
  }
  return app.exec();
}

}  // namespace quillon
