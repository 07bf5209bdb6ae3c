// Renders the real window offscreen into PNG files: the sample VOB listed, a
// hex dump, and an IFO contents page. Used by tools/screenshot.
#include <QApplication>
#include <QDir>
#include <QListView>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

#include "app/file_commands.h"
#include "gui/dialog_seam.h"
#include "gui/listing_model.h"
#include "gui/main_window.h"

namespace {

// Nobody is there to answer: messages are passed on to standard error, every
// other dialog is cancelled.
class Unattended : public quillon::DialogSeam {
 public:
  int run(QDialog& dialog) override {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
      std::fprintf(stderr, "%s: %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
      return QMessageBox::Ok;
    }
    return QDialog::Rejected;
  }
};

bool save(quillon::MainWindow& w, const QString& dir, const char* name) {
  QApplication::processEvents();
  const QString path = QDir(dir).filePath(QString::fromLatin1(name));
  if (!w.grab().save(path)) {
    std::fprintf(stderr, "screenshot: can not write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: quillon_screenshot OUTPUT_DIR SAMPLE_VIDEO_TS_DIR\n");
    return 2;
  }
  const QString out = args[1];
  const QDir sample(args[2]);
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "screenshot: can not create %s\n", qPrintable(out));
    return 1;
  }
  // Settings go to a scratch directory so a screenshot never touches the user's.
  QTemporaryDir scratch;
  quillon::SessionConfig config;
  config.settings_path = QDir(scratch.path()).filePath("falvane.ini").toStdString();
  config.default_dir = scratch.path().toStdString();

  Unattended seam;
  bool ok = true;
  {
    quillon::MainWindow w(config, &seam);
    w.resize(640, 480);
    w.show();
    w.open_file(sample.filePath("VTS_01_1.VOB").toStdString());
    ok = save(w, out, "listing.png") && ok;

    // The hex dump of the first video record of the page.
    QListView* list = w.dialog()->list();
    list->setCurrentIndex(w.model()->index(1));
    w.dialog()->button(quillon::MainDialog::Button::hex)->click();
    ok = save(w, out, "hex.png") && ok;
    w.dialog()->button(quillon::MainDialog::Button::hex)->click();

    w.open_file(sample.filePath("VTS_01_0.IFO").toStdString());
    ok = save(w, out, "ifo.png") && ok;
  }
  // The layout at a small and a large font: at 640 x 480 (or the least the
  // font allows) and at the window's minimum size.
  for (int points : {9, 16}) {
    QFont font = QApplication::font();
    font.setPointSize(points);
    QApplication::setFont(font);
    quillon::MainWindow w(config, &seam);
    w.show();
    w.resize(QSize(640, 480).expandedTo(w.minimumSizeHint()));
    w.open_file(sample.filePath("VTS_01_1.VOB").toStdString());
    ok = save(w, out, qPrintable(QStringLiteral("listing-%1pt.png").arg(points))) && ok;
    w.resize(w.minimumSizeHint());
    ok = save(w, out, qPrintable(QStringLiteral("minimum-%1pt.png").arg(points))) && ok;
  }
  return ok ? 0 : 1;
}
