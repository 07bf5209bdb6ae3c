// Drives the real window on the offscreen platform: the dialogs are answered
// by ScriptedDialogs, the commands are the core's.
#include <sys/stat.h>

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "app/file_commands.h"
#include "gui/gui_main.h"
#include "gui/listing_model.h"
#include "gui/main_window.h"
#include "gui/print_listing.h"
#include "scripted_dialogs.h"
#include "session/settings.h"

namespace quillon::test {

namespace {

QString sample(const char* name) {
  return QStringLiteral(QUILLON_TEST_DATA "/sample/VIDEO_TS/") + QString::fromLatin1(name);
}

QByteArray read_all(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray crlf_text(const std::vector<std::string>& lines) {
  QByteArray out;
  for (const auto& l : lines) out += QByteArray::fromStdString(l) + "\r\n";
  return out;
}

// The command line's disassembly of the sample's title set at ini, with its VOB in dir.
bool list_file_beside_the_vob(const QTemporaryDir& dir, const QString& ini) {
  QProcess p;
  p.start(QStringLiteral(QUILLON_BINARY), {"disassemble", sample("VTS_01_0.IFO"), "-o", ini});
  return p.waitForFinished(60000) && p.exitCode() == 0 && QFile::exists(ini) &&
         QFile::copy(sample("VTS_01_1.VOB"), dir.filePath("VTS_01_1.VOB"));
}

// A window over a fresh session whose settings live in a scratch directory.
struct Window {
  Window() {
    SessionConfig config;
    config.settings_path = dir.filePath("config/falvane.ini").toStdString();
    config.default_dir = dir.path().toStdString();
    w = std::make_unique<MainWindow>(config, &seam);
    w->show();
  }
  QString row(int i) const {
    return w->model()->data(w->model()->index(i), Qt::DisplayRole).toString();
  }
  int rows() const { return w->model()->rowCount(); }
  QListView* list() const { return w->dialog()->list(); }
  QScrollBar* bar() const { return w->dialog()->scroll_bar(); }
  QPushButton* button(MainDialog::Button b) const { return w->dialog()->button(b); }
  const Listing& listing() { return w->session().app.listing; }
  // Selects a row as a person does, with the mouse.
  void click_row(int i) {
    const QModelIndex index = w->model()->index(i);
    list()->scrollTo(index);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(index).center());
  }
  int row_of_record(const char* number) {
    for (int i = 0; i < rows(); ++i)
      if (row(i).startsWith(QLatin1String(number))) return i;
    return -1;
  }
  void open(const char* name) { w->open_file(sample(name).toStdString()); }

  QTemporaryDir dir;
  ScriptedDialogs seam;
  std::unique_ptr<MainWindow> w;
};

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void frame_and_controls();
  void circle_behind_the_list();
  void frame_origin_data();
  void frame_origin();
  void name_filters_data();
  void name_filters();
  void scroll_actions();
  void open_dialog_and_scrolling();
  void keyboard_moves_the_record_window();
  void hex_and_details_and_back();
  void ifo_contents_and_table_details();
  void extract_selection_dialog();
  void extract_writes_chosen_streams();
  void disassemble_with_annotation_as_the_command_line();
  void assemble_from_list_file();
  void assembly_says_what_it_wrote();
  void save_as_text();
  void save_dialog_asks_before_replacing();
  void go_to();
  void dropped_file_opens();
  void closing_closes_the_file();
  void file_named_on_the_command_line();
  void extract_cancelled_from_progress();
  void print_listing_pages();
  void help_and_about();
  void wait_cursor_and_progress();
  void large_listing_and_selection_sync();
  void page_keys_and_wheel_follow_the_view();
  void a_page_that_does_not_fit_has_one_bar();
  void a_dump_has_one_bar_that_reads_on();
  void an_ifo_view_has_one_bar_for_its_lines();
  void opening_starts_in_its_own_view();
  void whole_record_numbers_and_a_bar_over_every_page();
  void desktop_habits();
  void buttons_grow_with_the_font();
  void commands_say_why_they_do_nothing();
  void open_disc_shows_the_overview();
  void find_records_and_lines();
  void wide_lines_scroll_sideways();
  void extract_a_title_from_the_overview();
};

void WindowTest::frame_and_controls() {
  Window t;
  QCOMPARE(t.w->windowTitle(), QStringLiteral("DVD Quillon Tool"));
  QCOMPARE(t.w->size(), QSize(640, 480));

  // The seven buttons in template order along one row below the list, Go To
  // last: at the default size they do not wrap, with or without the records bar.
  using B = MainDialog::Button;
  const char* texts[] = {"Assemble", "Extract", "Details", "HEX", "Clear", "Cancel", "Go To"};
  auto one_row = [&](const char* when) {
    const QRect list = t.list()->geometry();
    QVERIFY2(!t.w->dialog()->buttons_wrapped(), when);
    for (int i = 0; i < 7; ++i) {
      QPushButton* b = t.button(static_cast<B>(i));
      const QString what = QStringLiteral("%1: %2").arg(QLatin1String(when), texts[i]);
      QCOMPARE(b->text(), QString::fromLatin1(texts[i]));
      QVERIFY2(b->isVisible(), qPrintable(what));
      QVERIFY2(b->geometry().top() > list.bottom(), qPrintable(what));
      QVERIFY2(b->geometry().bottom() < t.w->dialog()->height(), qPrintable(what));
      QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(what));
      QCOMPARE(b->geometry().top(), t.button(B::assemble)->geometry().top());
      if (i > 0)
        QVERIFY2(b->geometry().left() > t.button(static_cast<B>(i - 1))->geometry().right(),
                 qPrintable(what));
    }
    QVERIFY2(t.button(B::go_to)->geometry().right() <= list.right(), when);
  };
  one_row("no file");
  const QRect list = t.list()->geometry();

  // The list box takes most of the dialog, in a fixed-width font.
  QVERIFY(list.width() > t.w->dialog()->width() * 8 / 10);
  QVERIFY(list.height() > t.w->dialog()->height() * 3 / 4);
  // What the user sees: a narrow and a wide letter take the same room. (Some
  // monospace faces, such as Noto Sans Mono, do not report themselves fixed-pitch.)
  const QFontMetrics list_metrics(t.list()->font());
  QCOMPARE(list_metrics.horizontalAdvance(QLatin1Char('i')),
           list_metrics.horizontalAdvance(QLatin1Char('W')));

  // The records scroll bar appears with a file, at the dialog's right edge.
  QVERIFY(!t.bar()->isVisible());
  t.open("VTS_01_1.VOB");
  QVERIFY(t.bar()->isVisible());
  QCOMPARE(t.bar()->geometry().right(), t.w->dialog()->width() - 1);
  QVERIFY(t.bar()->geometry().left() > t.list()->geometry().right());
  one_row("a file open");

  QStringList menus;
  for (QAction* a : t.w->menuBar()->actions()) {
    QStringList items;
    for (QAction* i : a->menu()->actions()) items << i->text();
    menus << a->text() + ": " + items.join(", ");
  }
  QCOMPARE(menus, QStringList({"&File: &Open, Open &Disc..., Open Disc &Image..., &Recent files, "
                               "&Print, &Save As Text *.TXT, , &Quit",
                               "&Edit: &Copy, , &Find..., Find &Next, Find &Previous",
                               "&Help: &Help, &About"}));
  // The keys a desktop user expects.
  QCOMPARE(t.w->action("Open")->shortcut(), QKeySequence(QKeySequence::Open));
  QCOMPARE(t.w->action("Print")->shortcut(), QKeySequence(QKeySequence::Print));
  QCOMPARE(t.w->action("Save As Text *.TXT")->shortcut(), QKeySequence(QKeySequence::Save));
  QCOMPARE(t.w->action("Quit")->shortcut(), QKeySequence(QKeySequence::Quit));
  QCOMPARE(t.w->action("Help")->shortcut(), QKeySequence(QKeySequence::HelpContents));
  QCOMPARE(t.w->action("Go To")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
}

void WindowTest::circle_behind_the_list() {
  Window t;
  QApplication::processEvents();
  const QImage image = t.w->dialog()->grab().toImage();
  const QRect list = t.list()->geometry();
  const QRect circle = t.w->dialog()->circle();
  const int w = t.w->dialog()->width();
  QCOMPARE(circle, QRect(-w / 4, -w / 4, w, w));
  const QColor yellow(205, 184, 0);
  // Left of the list, inside the circle: painted.
  QCOMPARE(image.pixelColor(list.left() / 2, list.top() + 20), yellow);
  // Under the list near the left edge, between the buttons: painted.
  QCOMPARE(image.pixelColor(3, list.bottom() + 8), yellow);
  // Bottom right, outside the circle: not painted.
  QVERIFY(image.pixelColor(image.width() - 30, image.height() - 3) != yellow);
  // Inside the list box the circle is hidden behind it.
  QVERIFY(image.pixelColor(list.left() + 40, list.top() + 40) != yellow);
}

void WindowTest::frame_origin_data() {
  QTest::addColumn<QRect>("desktop");
  QTest::addColumn<QPoint>("origin");
  QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QPoint(192, 146);
  QTest::newRow("640x480") << QRect(0, 0, 640, 480) << QPoint(0, 2);
  QTest::newRow("640x475") << QRect(0, 0, 640, 475) << QPoint(0, 0);
  QTest::newRow("800x600") << QRect(0, 0, 800, 600) << QPoint(80, 62);
  QTest::newRow("small") << QRect(0, 0, 320, 200) << QPoint(0, 0);
  // The available area of a second screen, right of the first: the frame stays on it.
  QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QPoint(1920 + 320, 274);
  QTest::newRow("under a panel") << QRect(0, 32, 1024, 736) << QPoint(192, 32 + 130);
}

void WindowTest::frame_origin() {
  QFETCH(QRect, desktop);
  QFETCH(QPoint, origin);
  QCOMPARE(quillon::frame_origin(desktop), origin);
}

void WindowTest::name_filters_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("open") << QString::fromLatin1(kOpenFilter)
                        << QStringList{
                               "MPEG Files (*.VOB *.vob *.M2P *.m2p *.IFO *.ifo *.SUP *.sup)",
                               "VOB Files (*.VOB *.vob)", "System Files (*.M2P *.m2p)",
                               "IFO Files (*.IFO *.ifo)", "SubPicture Files (*.SUP *.sup)"};
  QTest::newRow("text") << "Text File(*.TXT)|*.TXT|" << QStringList{"Text File (*.TXT *.txt)"};
  QTest::newRow("blank before parenthesis")
      << "AC3 Audio (*.AC3)|*.AC3|" << QStringList{"AC3 Audio (*.AC3 *.ac3)"};
  QTest::newRow("no patterns") << "All||" << QStringList{"All (*)"};
  QTest::newRow("empty") << "" << QStringList{};
}

void WindowTest::name_filters() {
  QFETCH(QString, filter);
  QFETCH(QStringList, expected);
  QCOMPARE(qt_name_filters(filter.toStdString()), expected);
}

void WindowTest::scroll_actions() {
  QVERIFY(scroll_code_for_action(QAbstractSlider::SliderSingleStepAdd) == ScrollCode::line_down);
  QVERIFY(scroll_code_for_action(QAbstractSlider::SliderSingleStepSub) == ScrollCode::line_up);
  QVERIFY(scroll_code_for_action(QAbstractSlider::SliderPageStepAdd) == ScrollCode::page_down);
  QVERIFY(scroll_code_for_action(QAbstractSlider::SliderPageStepSub) == ScrollCode::page_up);
  for (int ignored : {QAbstractSlider::SliderMove, QAbstractSlider::SliderToMinimum,
                      QAbstractSlider::SliderToMaximum, QAbstractSlider::SliderNoAction})
    QVERIFY(!scroll_code_for_action(ignored));
}

void WindowTest::open_dialog_and_scrolling() {
  Window t;
  t.seam.file(sample("VTS_01_1.VOB"));
  t.w->action("Open")->trigger();

  QCOMPARE(t.seam.seen.size(), std::size_t{1});
  const SeenDialog& d = t.seam.seen[0];
  QCOMPARE(d.kind, QStringLiteral("file"));
  QCOMPARE(d.accept_mode, int(QFileDialog::AcceptOpen));
  QCOMPARE(d.file_mode, int(QFileDialog::ExistingFile));
  QCOMPARE(d.filters.size(), 5);
  QCOMPARE(d.filters[0],
           QStringLiteral("MPEG Files (*.VOB *.vob *.M2P *.m2p *.IFO *.ifo *.SUP *.sup)"));
  QCOMPARE(d.directory, t.dir.path());  // no setting yet: the default directory

  QCOMPARE(t.row(0), QStringLiteral("000000 Navigations  SCR 0.000"));
  QCOMPARE(t.rows(), static_cast<int>(t.listing().size()));
  QVERIFY(t.bar()->isVisible());
  QCOMPARE(t.bar()->minimum(), 1);
  QCOMPARE(t.bar()->maximum(), 519 / 16);
  QCOMPARE(t.bar()->value(), 1);

  // Page down, line down, page up through the bar's own actions.
  t.bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QVERIFY2(t.row(0).startsWith("000016 "), qPrintable(t.row(0)));
  QCOMPARE(t.bar()->value(), 2);
  t.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QVERIFY2(t.row(0).startsWith("000017 "), qPrintable(t.row(0)));
  QCOMPARE(t.bar()->value(), 2);
  for (int i = 0; i < 15; ++i) t.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QVERIFY2(t.row(0).startsWith("000032 "), qPrintable(t.row(0)));
  QCOMPARE(t.bar()->value(), 3);
  t.bar()->triggerAction(QAbstractSlider::SliderPageStepSub);
  QVERIFY2(t.row(0).startsWith("000016 "), qPrintable(t.row(0)));
  QCOMPARE(t.bar()->value(), 2);

  // Dragging the thumb shows nothing until it is let go.
  t.bar()->setSliderDown(true);
  t.bar()->setSliderPosition(10);
  QVERIFY(t.row(0).startsWith("000016 "));
  t.bar()->setSliderDown(false);
  QVERIFY2(t.row(0).startsWith("000144 "), qPrintable(t.row(0)));
  QCOMPARE(t.bar()->value(), 10);

  // The wheel over the bar steps record by record: two notches down, one up.
  auto wheel = [&](int dy) {
    const QPointF at(t.bar()->width() / 2.0, t.bar()->height() / 2.0);
    QWheelEvent e(at, t.bar()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(t.bar(), &e);
  };
  wheel(-240);
  QVERIFY2(t.row(0).startsWith("000146 "), qPrintable(t.row(0)));
  wheel(120);
  QVERIFY2(t.row(0).startsWith("000145 "), qPrintable(t.row(0)));
  QCOMPARE(t.bar()->value(), 10);
  t.bar()->setSliderDown(true);
  t.bar()->setSliderPosition(10);
  t.bar()->setSliderDown(false);
  QVERIFY(t.row(0).startsWith("000144 "));

  // Top and bottom are ignored, as the core ignores them.
  t.bar()->triggerAction(QAbstractSlider::SliderToMaximum);
  QVERIFY(t.row(0).startsWith("000144 "));
  QCOMPARE(t.bar()->value(), 10);
  QVERIFY(t.seam.messages().empty());
}

void WindowTest::keyboard_moves_the_record_window() {
  Window t;
  t.open("VTS_01_1.VOB");
  t.list()->setFocus();
  QTest::keyClick(t.list(), Qt::Key_PageDown);
  QVERIFY2(t.row(0).startsWith("000016 "), qPrintable(t.row(0)));
  QTest::keyClick(t.list(), Qt::Key_Down, Qt::ControlModifier);
  QVERIFY2(t.row(0).startsWith("000017 "), qPrintable(t.row(0)));
  QTest::keyClick(t.list(), Qt::Key_Up, Qt::ControlModifier);
  QVERIFY2(t.row(0).startsWith("000016 "), qPrintable(t.row(0)));
  QTest::keyClick(t.list(), Qt::Key_PageUp);
  QVERIFY2(t.row(0).startsWith("000000 "), qPrintable(t.row(0)));
  QCOMPARE(t.bar()->value(), 1);
  // From a button the keys work too.
  QTest::keyClick(t.button(MainDialog::Button::hex), Qt::Key_PageDown);
  QVERIFY2(t.row(0).startsWith("000016 "), qPrintable(t.row(0)));
  // Plain Down moves the selection in the list, not the records.
  QTest::keyClick(t.list(), Qt::Key_Down);
  QVERIFY(t.row(0).startsWith("000016 "));
}

void WindowTest::hex_and_details_and_back() {
  Window t;
  t.open("VTS_01_1.VOB");
  const auto page = t.listing().lines();
  // Nothing selected: HEX does nothing, though the focused view has a current row.
  t.list()->setFocus();
  QApplication::processEvents();
  QVERIFY(t.list()->currentIndex().isValid());
  t.button(MainDialog::Button::hex)->click();
  QCOMPARE(t.listing().lines(), page);

  const int r3 = t.row_of_record("000003");
  QVERIFY(r3 >= 0);
  t.click_row(r3);
  QCOMPARE(t.listing().selected(), r3);
  t.button(MainDialog::Button::hex)->click();
  QCOMPARE(t.row(0), QStringLiteral("Hex display of record 3 at file address 6144"));
  QVERIFY(t.row(2).startsWith("0000 -> 00 00 01 BA"));
  // Details is refused while the hex view is up.
  t.button(MainDialog::Button::details)->click();
  QCOMPARE(t.row(0), QStringLiteral("Hex display of record 3 at file address 6144"));
  // A line down in the hex view moves to the next record.
  t.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QCOMPARE(t.row(0), QStringLiteral("Hex display of record 4 at file address 8192"));
  t.button(MainDialog::Button::hex)->click();
  QCOMPARE(t.listing().lines(), page);

  // Enter on a line is Details; Details again is the page.
  const int r2 = t.row_of_record("000002");
  t.click_row(r2);
  t.list()->setFocus();
  QTest::keyClick(t.list(), Qt::Key_Return);
  QCOMPARE(t.row(0), QStringLiteral("Details display of record 2 at file address 4096"));
  QVERIFY(t.rows() > 5);
  t.button(MainDialog::Button::details)->click();
  QCOMPARE(t.listing().lines(), page);

  // Clear empties the list and keeps the file; scrolling lists the page again.
  t.button(MainDialog::Button::clear)->click();
  QCOMPARE(t.rows(), 0);
  QVERIFY(t.w->session().app.file.is_open());
  t.bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QVERIFY(t.row(0).startsWith("000016 "));
  QVERIFY(t.seam.messages().empty());
}

void WindowTest::ifo_contents_and_table_details() {
  Window t;
  t.open("VTS_01_0.IFO");
  QVERIFY(t.seam.messages().empty());
  QVERIFY2(t.row(0).startsWith("VTSI_MAT"), qPrintable(t.row(0)));
  QCOMPARE(t.rows(), 12);
  const auto contents = t.listing().lines();
  t.click_row(0);
  t.button(MainDialog::Button::details)->click();
  QVERIFY(t.listing().lines() != contents);
  QVERIFY(t.rows() > 1);
  t.button(MainDialog::Button::details)->click();
  QCOMPARE(t.listing().lines(), contents);

  // Back from a table (Esc or Details) or a dump (HEX), the page is on the
  // line it was opened from, so the keys walk on to the next table.
  t.list()->setFocus();
  const int ptt = t.row_of_record("PTT_SRPTI");
  t.click_row(ptt);
  QTest::keyClick(t.list(), Qt::Key_Return);
  QVERIFY(t.w->session().app.file.details_mode);
  const auto ptt_table = t.listing().lines();
  QTest::keyClick(t.list(), Qt::Key_Escape);
  QCOMPARE(t.listing().lines(), contents);
  QCOMPARE(t.listing().selected(), ptt);
  QCOMPARE(t.list()->currentIndex().row(), ptt);
  QTest::keyClick(t.list(), Qt::Key_Down);
  QCOMPARE(t.listing().selected(), ptt + 1);
  QTest::keyClick(t.list(), Qt::Key_Return);
  QVERIFY(t.w->session().app.file.details_mode);
  QVERIFY(t.listing().lines() != ptt_table);
  t.button(MainDialog::Button::details)->click();
  QCOMPARE(t.listing().selected(), ptt + 1);
  t.button(MainDialog::Button::hex)->click();
  QVERIFY(t.w->session().app.file.hex_mode);
  t.button(MainDialog::Button::hex)->click();
  QCOMPARE(t.listing().lines(), contents);
  QCOMPARE(t.listing().selected(), ptt + 1);

  t.open("VIDEO_TS.IFO");
  QVERIFY2(t.row(0).startsWith("VMGI_MAT"), qPrintable(t.row(0)));
  QCOMPARE(t.rows(), 10);
}

void WindowTest::extract_selection_dialog() {
  Window t;
  // With no file open the button says why it does nothing.
  t.button(MainDialog::Button::extract)->click();
  QVERIFY(t.seam.seen.empty());
  QVERIFY2(t.w->statusBar()->currentMessage().contains("open a .VOB file"),
           qPrintable(t.w->statusBar()->currentMessage()));
  // The boxes the Extract button offers, in order, unchecked.
  t.open("VTS_01_1.VOB");
  t.seam.cancel();
  t.button(MainDialog::Button::extract)->click();
  QCOMPARE(t.seam.seen.size(), std::size_t{1});
  QCOMPARE(t.seam.seen[0].kind, QStringLiteral("choose"));
  QCOMPARE(t.seam.seen[0].boxes,
           QStringList({"Audio to *.M2A, *.MPA, *.AC3 or *.WAV", "Video to *.M2V or *.MPV",
                        "MPEG Stills", "Sub-Pictures", "Disassemble *.IFO file to *.INI file",
                        "Annotate the *.INI file: comments in words beside the coded values"}));
  QCOMPARE(t.seam.seen[0].checked, std::vector<bool>(6, false));
  t.seam.seen.clear();
  const std::vector<std::string> labels = {"Audio to *.M2A, *.MPA, *.AC3 or *.WAV",
                                           "Video to *.M2V or *.MPV",
                                           "MPEG Stills",
                                           "Sub-Pictures",
                                           "Disassemble *.IFO file to *.INI file",
                                           "Annotate the *.INI file: comments in words beside "
                                           "the coded values"};
  std::vector<bool> checked(6, false);
  // First opening: tick two boxes and press OK.
  t.seam.boxes({true, false, false, true, false, false});
  QVERIFY(t.w->shell().choose("Select what to extract (demux)", labels, checked));
  QCOMPARE(checked, (std::vector<bool>{true, false, false, true, false, false}));
  // Next opening starts unchecked again, even when handed the last choice; Cancel says so.
  t.seam.cancel();
  QVERIFY(!t.w->shell().choose("Select what to extract (demux)", labels, checked));
  QCOMPARE(t.seam.seen.size(), std::size_t{2});
  for (const SeenDialog& d : t.seam.seen) {
    QCOMPARE(d.kind, QStringLiteral("choose"));
    QCOMPARE(d.title, QStringLiteral("Select what to extract (demux)"));
    QCOMPARE(d.boxes.size(), 6);
    QCOMPARE(d.boxes[0], QStringLiteral("Audio to *.M2A, *.MPA, *.AC3 or *.WAV"));
    QCOMPARE(d.boxes[4], QStringLiteral("Disassemble *.IFO file to *.INI file"));
    QCOMPARE(d.checked, std::vector<bool>(6, false));
  }
  // Every label fits beside the buttons.
  CheckBoxDialog dlg("Select what to extract (demux)", labels, nullptr);
  for (QCheckBox* b : dlg.boxes()) {
    QVERIFY(b->geometry().width() >= b->sizeHint().width());
    QVERIFY(b->geometry().right() < dlg.ok_button()->geometry().left());
  }
}

void WindowTest::extract_writes_chosen_streams() {
  Window t;
  t.open("VTS_01_1.VOB");
  t.seam.boxes({true, false, false, false, false});
  t.seam.file(t.dir.path());        // one folder
  t.seam.button(QMessageBox::Yes);  // the planned names
  t.button(MainDialog::Button::extract)->click();
  QCOMPARE(t.seam.seen.size(), std::size_t{3});
  QCOMPARE(t.seam.seen[0].title, QStringLiteral("Select what to extract (demux)"));
  QCOMPARE(t.seam.seen[1].file_mode, int(QFileDialog::Directory));
  QCOMPARE(t.seam.seen[2].kind, QStringLiteral("message"));
  QVERIFY2(t.seam.seen[2].text.contains("audioNN.AC3"), qPrintable(t.seam.seen[2].text));
  QVERIFY(t.seam.progress_calls > 0);  // a progress dialog, not a frozen window
  // The sample's AC-3 and MPEG audio streams, each in its own file, as the command line names them.
  const QByteArray ac3 = read_all(t.dir.filePath("audio00.AC3"));
  const QByteArray mpa = read_all(t.dir.filePath("audio00.MPA"));
  QVERIFY(ac3.startsWith(QByteArray("\x0B\x77", 2)));
  QVERIFY(mpa.size() > 2 && quint8(mpa[0]) == 0xFF && (quint8(mpa[1]) & 0xE0) == 0xE0);
  // No video was asked for.
  QVERIFY(QDir(t.dir.path()).entryList({"*.M2V", "*.m2v"}, QDir::Files).isEmpty());
  QVERIFY(QApplication::overrideCursor() == nullptr);
  // The status line says what was written, and where.
  const QString status = t.w->statusBar()->currentMessage();
  QVERIFY2(status.startsWith("Extract wrote 2 files (audio00.AC3, ...)") &&
               status.endsWith("into " + t.dir.path()),
           qPrintable(status));
}

// The window's list files are the command line's: annotated when Annotate is
// ticked (alone, it asks for the disassembly too), plain when it is not, though
// the run before annotated.
void WindowTest::disassemble_with_annotation_as_the_command_line() {
  Window t;
  struct Case {
    std::vector<bool> boxes;
    QStringList options;
    const char* name;
  };
  const Case cases[] = {
      {{false, false, false, false, false, true}, {"--annotate"}, "annotated"},
      {{false, false, false, false, true, false}, {}, "plain"},
      {{false, false, false, false, true, true}, {"--annotate"}, "both"},
  };
  for (const Case& c : cases) {
    t.open("VTS_01_0.IFO");
    // A title set's list file is VTS_nn_0.INI: one folder for each.
    const QString name = QString::fromLatin1(c.name);
    QVERIFY(QDir(t.dir.path()).mkpath("cli-" + name) && QDir(t.dir.path()).mkpath(name));
    const QString cli = t.dir.filePath("cli-" + name + "/VTS_01_0.INI");
    QProcess p;
    p.start(QStringLiteral(QUILLON_BINARY),
            QStringList{"disassemble", sample("VTS_01_0.IFO"), "-o", cli} + c.options);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString ini = t.dir.filePath(name + "/VTS_01_0.INI");
    t.seam.boxes(c.boxes);
    t.seam.file(ini);
    t.button(MainDialog::Button::extract)->click();
    const QByteArray ours = read_all(ini);
    QVERIFY2(!ours.isEmpty(), c.name);
    QVERIFY2(ours == read_all(cli), c.name);
    QCOMPARE(ours.contains(';'), !c.options.isEmpty());
  }
}

void WindowTest::assemble_from_list_file() {
  Window t;
  // The list file comes from the command line's disassembly of the sample.
  const QString ini = t.dir.filePath("VTS_01_0.INI");
  QVERIFY(list_file_beside_the_vob(t.dir, ini));

  const QString out = t.dir.filePath("VTS_01_0.IFO");
  t.seam.file(ini);
  t.seam.file(out);
  t.button(MainDialog::Button::assemble)->click();
  QVERIFY(t.seam.messages().empty());
  QCOMPARE(t.seam.seen.size(), std::size_t{2});
  QCOMPARE(t.seam.seen[0].filters, QStringList{"IFO List File (*.INI *.ini)"});
  QCOMPARE(t.seam.seen[0].accept_mode, int(QFileDialog::AcceptOpen));
  QCOMPARE(t.seam.seen[1].filters, QStringList{"IFO Object File (*.IFO *.ifo)"});
  QCOMPARE(t.seam.seen[1].proposed_name, QStringLiteral("VTS_01_0.IFO"));
  const QByteArray ifo = read_all(out);
  QVERIFY(ifo.startsWith("DVDVIDEO-VTS"));
  QCOMPARE(ifo.size() % 2048, 0);
  // Success is said on the status line, with the file, its size and folder.
  QCOMPARE(t.w->statusBar()->currentMessage(),
           QStringLiteral("Assemble wrote VTS_01_0.IFO (%1 KiB) in %2")
               .arg((ifo.size() + 512) / 1024)
               .arg(t.dir.path()));
}

// Every end of an assembly says on the status line what became of the object
// file, in the words the command line uses; the boxes say why it stopped.
void WindowTest::assembly_says_what_it_wrote() {
  Window t;
  const QString ini = t.dir.filePath("VTS_01_0.INI");
  QVERIFY(list_file_beside_the_vob(t.dir, ini));
  QProcess p;
  const QByteArray good = read_all(ini);
  QByteArray wrong = good;
  QVERIFY(wrong.contains("vts_ast_ns=2"));
  wrong.replace("vts_ast_ns=2", "vts_ast_ns=three");
  // An IFO there before: a stop leaves it, byte for byte.
  const QString out = t.dir.filePath("VTS_01_0.IFO");
  QVERIFY(QFile::copy(sample("VTS_01_0.IFO"), out));
  QVERIFY(QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner));
  const QByteArray old = read_all(out);
  QTemporaryDir bare;
  const QString lone = bare.filePath("VTS_01_0.IFO");
  const QString odd = t.dir.filePath("list.ini");
  QVERIFY(QFile::copy(ini, odd));

  // The command line on the wrong edit: the words the window must use.
  QFile edit(ini);
  QVERIFY(edit.open(QIODevice::WriteOnly | QIODevice::Truncate));
  edit.write(wrong);
  edit.close();
  p.start(QStringLiteral(QUILLON_BINARY), {"assemble", ini, "-o", out});
  QVERIFY(p.waitForFinished(60000));
  QCOMPARE(p.exitCode(), 1);
  const QString said = QString::fromLocal8Bit(p.readAllStandardError());
  const QString kept = QStringLiteral("nothing was written (VTS_01_0.IFO is as it was)");
  QVERIFY2(said.contains(kept), qPrintable(said));
  QCOMPARE(read_all(out), old);

  // Over the IFO there (Yes to replacing it), OK to the syntax error, then the question.
  auto over_the_old_ifo = [&](QMessageBox::StandardButton question) {
    return std::function<void()>([&, question] {
      t.seam.file(ini);
      t.seam.file(out);
      t.seam.button(QMessageBox::Yes);
      t.seam.button(QMessageBox::Ok);
      t.seam.button(question);
    });
  };
  struct Case {
    const char* name;
    QByteArray list;
    std::function<void()> answers;
    QStringList boxes;  // a piece of each box's text, in order
    QString status;
    QString object;  // the object file; its bytes after: old, none, or new
    enum { as_before, none, replaced } after;
  };
  const QString written_here =
      QStringLiteral("Assemble wrote VTS_01_0.IFO (%1 KiB) in ") + t.dir.path();
  const std::vector<Case> cases = {
      {"wrong edit, No to the question",
       wrong,
       over_the_old_ifo(QMessageBox::No),
       {"VTS_01_0.IFO already exists", "the value three of vts_ast_ns is not a number",
        "replace VTS_01_0.IFO anyway?"},
       "Assemble stopped: " + kept,
       out,
       Case::as_before},
      {"no VOB beside the object",
       good,
       [&] {
         t.seam.file(ini);
         t.seam.file(lone);
       },
       {"no VTS_01_1.VOB is in " + bare.path() + "; assemble into the folder where the VOBs are"},
       "Assemble stopped: nothing was written",
       lone,
       Case::none},
      {"the object's dialog cancelled",
       good,
       [&] {
         t.seam.file(ini);
         t.seam.cancel();
       },
       {},
       "Assemble was cancelled: nothing was written",
       out,
       Case::as_before},
      {"a list file of no DVD name",
       good,
       [&] { t.seam.file(odd); },
       {"is not a legal DVD-Video file type name"},
       "Assemble stopped: nothing was written",
       out,
       Case::as_before},
      {"wrong edit, Yes to the question",
       wrong,
       over_the_old_ifo(QMessageBox::Yes),
       {"already exists", "is not a number", "replace VTS_01_0.IFO anyway?"},
       written_here,
       out,
       Case::replaced},
  };
  for (const Case& c : cases) {
    QVERIFY(edit.open(QIODevice::WriteOnly | QIODevice::Truncate));
    edit.write(c.list);
    edit.close();
    t.seam.seen.clear();
    t.w->statusBar()->clearMessage();
    c.answers();
    t.button(MainDialog::Button::assemble)->click();
    const auto boxes = t.seam.messages();
    QVERIFY2(boxes.size() == std::size_t(c.boxes.size()),
             qPrintable(QString::fromLatin1(c.name) + ": " +
                        (boxes.empty() ? QString() : boxes.back().text)));
    for (qsizetype i = 0; i < c.boxes.size(); ++i)
      QVERIFY2(boxes[std::size_t(i)].text.contains(c.boxes[i]),
               qPrintable(QString::fromLatin1(c.name) + ": " + boxes[std::size_t(i)].text));
    const QByteArray now = read_all(c.object);
    QString status = c.status;
    if (c.after == Case::replaced) status = status.arg((now.size() + 512) / 1024);
    QVERIFY2(t.w->statusBar()->currentMessage() == status,
             qPrintable(QString::fromLatin1(c.name) + ": " + t.w->statusBar()->currentMessage()));
    switch (c.after) {
      case Case::as_before:
        QVERIFY2(now == old, c.name);
        break;
      case Case::none:
        QVERIFY2(!QFile::exists(c.object), c.name);
        break;
      case Case::replaced:
        QVERIFY2(now.startsWith("DVDVIDEO-VTS") && now != old, c.name);
        break;
    }
  }

  // The IFO written, its backup not (a folder has its name): both are said.
  QVERIFY(QFile::exists(t.dir.filePath("VTS_01_0.BUP")));  // from the Yes above
  QVERIFY(QFile::remove(t.dir.filePath("VTS_01_0.BUP")));
  QVERIFY(QDir(t.dir.path()).mkpath("VTS_01_0.BUP/x"));
  QVERIFY(edit.open(QIODevice::WriteOnly | QIODevice::Truncate));
  edit.write(good);
  edit.close();
  t.seam.seen.clear();
  t.seam.file(ini);
  t.seam.file(out);
  t.seam.button(QMessageBox::Yes);
  t.button(MainDialog::Button::assemble)->click();
  QCOMPARE(t.seam.messages().size(), std::size_t{2});
  QVERIFY2(t.seam.messages()[1].text.contains("VTS_01_0.IFO was written, its backup is as it was"),
           qPrintable(t.seam.messages()[1].text));
  QCOMPARE(t.w->statusBar()->currentMessage(),
           written_here.arg((read_all(out).size() + 512) / 1024) +
               "; its backup VTS_01_0.BUP is as it was");
}

void WindowTest::save_as_text() {
  Window t;
  t.open("VTS_01_1.VOB");
  const QString path = t.dir.filePath("listing.txt");
  t.seam.file(path);
  t.w->action("Save As Text *.TXT")->trigger();
  QCOMPARE(t.seam.seen.size(), std::size_t{1});
  const SeenDialog& d = t.seam.seen[0];
  QCOMPARE(d.filters, QStringList{"Text File (*.TXT *.txt)"});
  // A new name is allowed, and the question about replacing is the command's own.
  QCOMPARE(d.file_mode, int(QFileDialog::AnyFile));
  QCOMPARE(d.accept_mode, int(QFileDialog::AcceptSave));
  QCOMPARE(read_all(path), crlf_text(t.listing().lines()));
  // The last line saved is selected, in the view too.
  const int last = t.rows() - 1;
  QCOMPARE(t.listing().selected(), last);
  QCOMPARE(t.list()->selectionModel()->selectedRows().value(0).row(), last);

  // Saving a hex dump over it: asked first; No keeps the file.
  const QByteArray page = read_all(path);
  t.click_row(0);
  t.button(MainDialog::Button::hex)->click();
  t.seam.file(path);
  t.seam.button(QMessageBox::No);
  t.w->action("Save As Text *.TXT")->trigger();
  // One question, the command's; the dialog does not ask a second time.
  const auto messages = t.seam.messages();
  QCOMPARE(messages.size(), std::size_t{1});
  QCOMPARE(messages[0].text, QStringLiteral("Overwrite this file?"));
  QCOMPARE(messages[0].title, QStringLiteral("File exists!"));
  QCOMPARE(messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
  QCOMPARE(read_all(path), page);
  t.seam.file(path);
  t.seam.button(QMessageBox::Yes);
  t.w->action("Save As Text *.TXT")->trigger();
  QCOMPARE(read_all(path), crlf_text(t.listing().lines()));
  QVERIFY(read_all(path).startsWith("Hex display of record 0 at file address 0\r\n \r\n"));
}

void WindowTest::save_dialog_asks_before_replacing() {
  Window t;
  FileDialogRecord rec;
  rec.filter = "IFO List File(*.INI)|*.INI|";
  rec.initial_dir = t.dir.path().toStdString();
  rec.file_name = "VTS_01_0.INI";
  const QString target = t.dir.filePath("VTS_01_0.INI");

  // A new name: accepted without a question.
  t.seam.file(target);
  QVERIFY(t.w->shell().save_file_dialog(rec));
  QCOMPARE(QString::fromStdString(rec.file_name), target);
  QCOMPARE(t.seam.seen[0].accept_mode, int(QFileDialog::AcceptSave));
  QCOMPARE(t.seam.seen[0].proposed_name, QStringLiteral("VTS_01_0.INI"));
  QCOMPARE(t.seam.seen[0].directory, t.dir.path());
  QVERIFY(t.seam.messages().empty());

  // An existing file: asked; No cancels, Yes chooses it.
  QFile f(target);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.close();
  rec.file_name = "VTS_01_0.INI";
  t.seam.file(target);
  t.seam.button(QMessageBox::No);
  QVERIFY(!t.w->shell().save_file_dialog(rec));
  QCOMPARE(t.seam.messages().size(), std::size_t{1});
  QVERIFY(t.seam.messages()[0].text.contains("VTS_01_0.INI already exists"));
  t.seam.file(target);
  t.seam.button(QMessageBox::Yes);
  QVERIFY(t.w->shell().save_file_dialog(rec));
  QCOMPARE(QString::fromStdString(rec.file_name), target);

  // Cancel.
  t.seam.cancel();
  QVERIFY(!t.w->shell().save_file_dialog(rec));
}

void WindowTest::go_to() {
  Window t;
  t.open("VTS_01_1.VOB");
  t.seam.number(300);
  t.button(MainDialog::Button::go_to)->click();
  QCOMPARE(t.seam.seen.back().kind, QStringLiteral("number"));
  QCOMPARE(t.seam.seen.back().title, QStringLiteral("Go To"));
  QVERIFY2(t.row(0).startsWith("000288 "), qPrintable(t.row(0)));
  QVERIFY(t.row_of_record("000300") >= 0);
  QCOMPARE(t.bar()->value(), 19);
  // In the hex view it shows the record itself.
  t.click_row(0);
  t.button(MainDialog::Button::hex)->click();
  t.seam.number(17);
  t.button(MainDialog::Button::go_to)->click();
  QCOMPARE(t.row(0), QStringLiteral("Hex display of record 17 at file address 34816"));
  // The dialog offers the records the file has and takes no number beyond them.
  int minimum = -1, maximum = -1, taken = -1;
  t.seam.script.push_back([&](QDialog& d) {
    auto* id = qobject_cast<QInputDialog*>(&d);
    if (!id) return int(QDialog::Rejected);
    minimum = id->intMinimum();
    maximum = id->intMaximum();
    id->setIntValue(100000);
    taken = id->intValue();
    return int(QDialog::Rejected);
  });
  t.button(MainDialog::Button::go_to)->click();
  QCOMPARE(minimum, 0);
  QCOMPARE(maximum, 518);
  QCOMPARE(taken, 518);
  QVERIFY(t.seam.seen.back().text.contains(QLatin1String("0 to 518")));
  QVERIFY(t.seam.messages().empty());
  QCOMPARE(t.row(0), QStringLiteral("Hex display of record 17 at file address 34816"));
}

void WindowTest::dropped_file_opens() {
  Window t;
  QMimeData web;
  web.setUrls({QUrl("https://example.org/VTS_01_1.VOB")});
  QDragEnterEvent refused(QPoint(100, 100), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(t.w.get(), &refused);
  QVERIFY(!refused.isAccepted());

  QMimeData mime;
  mime.setUrls(
      {QUrl::fromLocalFile(sample("VTS_01_1.VOB")), QUrl::fromLocalFile(sample("VTS_01_0.IFO"))});
  QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(t.w.get(), &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(t.w.get(), &drop);
  QCOMPARE(QString::fromStdString(t.w->session().app.file.path), sample("VTS_01_1.VOB"));
  QCOMPARE(t.row(0), QStringLiteral("000000 Navigations  SCR 0.000"));
  // As the Open dialog does, the directory is remembered.
  QVERIFY(read_all(t.dir.filePath("config/falvane.ini")).contains("VIDEO_TS"));
}

void WindowTest::closing_closes_the_file() {
  Window t;
  t.open("VTS_01_1.VOB");
  QVERIFY(t.w->session().app.file.is_open());
  t.button(MainDialog::Button::cancel)->click();
  QVERIFY(!t.w->isVisible());
  QVERIFY(!t.w->session().app.file.is_open());
  QCOMPARE(t.rows(), 0);
}

void WindowTest::file_named_on_the_command_line() {
  Window t;
  QVERIFY(!open_from_arguments(*t.w, {"quillon", "-style=fusion"}));
  QVERIFY(!t.w->session().app.file.is_open());
  QVERIFY(
      open_from_arguments(*t.w, {"quillon", "-x", sample("VTS_01_1.VOB"), sample("VTS_01_0.IFO")}));
  QCOMPARE(QString::fromStdString(t.w->session().app.file.path), sample("VTS_01_1.VOB"));
  QCOMPARE(t.row(0), QStringLiteral("000000 Navigations  SCR 0.000"));
  // A file that is not there: the core's message, in a message box.
  QVERIFY(open_from_arguments(*t.w, {"quillon", t.dir.filePath("missing.VOB")}));
  QCOMPARE(t.seam.messages().size(), std::size_t{1});
  QCOMPARE(t.seam.messages()[0].title, QStringLiteral("File selection error!"));
  QCOMPARE(t.seam.messages()[0].text, "Can not open " + t.dir.filePath("missing.VOB"));
}

void WindowTest::extract_cancelled_from_progress() {
  Window t;
  t.open("VTS_01_1.VOB");
  t.seam.boxes({false, true, false, false, false});
  t.seam.file(t.dir.path());
  t.seam.button(QMessageBox::Yes);
  t.seam.cancel_at_progress = 1;
  t.button(MainDialog::Button::extract)->click();
  QVERIFY(t.seam.progress_calls >= 1);
  // The window is usable again at once: ordinary cursor, commands run.
  QVERIFY(QApplication::overrideCursor() == nullptr);
  t.bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QVERIFY2(t.row(0).startsWith("0000"), qPrintable(t.row(0)));
}

void WindowTest::print_listing_pages() {
  Window t;
  t.open("VTS_01_1.VOB");
  const QString pdf = t.dir.filePath("listing.pdf");
  t.seam.print_to(pdf);
  t.w->action("Print")->trigger();
  QCOMPARE(t.seam.seen.back().kind, QStringLiteral("print"));
  // The dialog opens with the document named and a file to print to.
  QCOMPARE(t.seam.seen.back().doc_name, QStringLiteral("VTS_01_1.VOB"));
  QVERIFY2(t.seam.seen.back().output_file.endsWith("/VTS_01_1.pdf"),
           qPrintable(t.seam.seen.back().output_file));
  const QByteArray one = read_all(pdf);
  QVERIFY(one.startsWith("%PDF"));
  QCOMPARE(one.count("/Type /Page\n"), 1);

  // A long listing runs over pages, as many as the printer reports.
  std::vector<std::string> lines;
  for (int i = 0; i < 500; ++i) lines.push_back("line " + std::to_string(i));
  const QString many = t.dir.filePath("many.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(many);
  const int pages = print_listing(printer, lines, t.list()->font(), "many");
  QVERIFY(pages > 1);
  QCOMPARE(read_all(many).count("/Type /Page\n"), pages);
  // Cancelled: nothing printed.
  QFile::remove(pdf);
  t.seam.cancel();
  t.w->action("Print")->trigger();
  QVERIFY(!QFile::exists(pdf));
}

void WindowTest::help_and_about() {
  Window t;
  QString help_text;
  t.seam.script.push_back([&help_text](QDialog& d) {
    if (auto* browser = d.findChild<QTextBrowser*>("help")) help_text = browser->toPlainText();
    return int(QDialog::Accepted);
  });
  t.w->action("Help")->trigger();
  QCOMPARE(t.seam.seen.back().title, QStringLiteral("Help"));
  for (const char* word : {"HEX", "Details", "Go To", "Extract", "Assemble", "Clear", "Cancel",
                           "Save As Text", "Print", "quillon FILE", "-asm="})
    QVERIFY2(help_text.contains(QLatin1String(word)), word);

  t.w->action("About")->trigger();
  const SeenDialog& about = t.seam.seen.back();
  QCOMPARE(about.title, QStringLiteral("About"));
  QVERIFY(about.text.startsWith("DVD Quillon Tool\n"));
  QCOMPARE(about.text.count('\n'), 2);
  QCOMPARE(about.buttons, QMessageBox::Ok);
}

void WindowTest::wait_cursor_and_progress() {
  Window t;
  WindowShell& shell = t.w->shell();
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QCOMPARE(shell.set_cursor(Cursor::wait), Cursor::normal);
  QVERIFY(QApplication::overrideCursor() != nullptr);
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

  // Under a progress dialog the cursor is the ordinary one, so Cancel can be found.
  t.seam.cancel_at_progress = 3;
  shell.progress_begin("Extracting", 10);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(shell.progress_step(1));
  QVERIFY(shell.progress_step(2));
  QVERIFY(!shell.progress_step(3));
  shell.progress_end();
  QCOMPARE(t.seam.progress_calls, 3);
  QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

  // A command ends with the ordinary cursor whatever it left behind.
  t.button(MainDialog::Button::clear)->click();
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QCOMPARE(shell.cursor(), Cursor::normal);

  // A progress total beyond 32 bits still steps.
  t.seam.cancel_at_progress = 0;
  shell.progress_begin("Big", 1ULL << 40);
  QVERIFY(shell.progress_step(1ULL << 39));
  shell.progress_end();

  // No progress shows over a dialog that is open, however long the work has run
  // (it would take the input meant for that dialog); once none is, it does.
  auto progress_shown = [&] {
    for (const QProgressDialog* p : t.w->findChildren<QProgressDialog*>())
      if (p->isVisible()) return true;
    return false;
  };
  shell.progress_begin("Extracting", 10);
  bool shown_over_dialog = true;
  t.seam.script.push_back([&](QDialog&) {
    QTest::qWait(350);
    shell.progress_step(1);
    shown_over_dialog = progress_shown();
    return int(QMessageBox::Ok);
  });
  shell.message_box("A question", "Extract", MessageType::ok);
  QVERIFY(!shown_over_dialog);
  shell.progress_step(2);
  QVERIFY(progress_shown());
  // A message during the work puts the progress out of the way and brings it back after.
  bool hidden_under_message = false;
  t.seam.script.push_back([&](QDialog&) {
    hidden_under_message = !progress_shown();
    return int(QMessageBox::Ok);
  });
  shell.message_box("Can not write", "File system error!", MessageType::ok);
  QVERIFY(hidden_under_message);
  QVERIFY(progress_shown());
  shell.progress_end();
  QVERIFY(!progress_shown());
}

void WindowTest::large_listing_and_selection_sync() {
  Window t;
  Listing& listing = t.w->session().app.listing;
  for (int i = 0; i < 100000; ++i) listing.add_linef("%06d line", i);
  t.w->refresh();
  QCOMPARE(t.rows(), 100000);
  QCOMPARE(t.row(99999), QStringLiteral("099999 line"));
  QVERIFY(t.list()->selectionModel()->selectedRows().isEmpty());
  // The core selects: the view follows and shows the line.
  listing.select(76543);
  t.w->refresh();
  QCOMPARE(t.list()->selectionModel()->selectedRows().value(0).row(), 76543);
  QVERIFY(
      t.list()->viewport()->rect().intersects(t.list()->visualRect(t.w->model()->index(76543))));
  // The user selects: the core follows, and the model is not reset for it.
  t.click_row(76544);
  QCOMPARE(listing.selected(), 76544);
  QVERIFY(!t.w->model()->sync());
  // The core may empty the listing while a long command lets the window paint:
  // rows that are gone draw empty until the next refresh.
  listing.clear();
  t.list()->viewport()->repaint();
  QVERIFY(!t.w->model()->data(t.w->model()->index(50), Qt::DisplayRole).isValid());
  t.w->refresh();
  QCOMPARE(t.rows(), 0);
  // The rows report the widest line, so the horizontal bar reaches every line's end.
  listing.add_line(std::string(300, 'x'));
  t.w->refresh();
  const QSize hint = t.w->model()->data(t.w->model()->index(0), Qt::SizeHintRole).toSize();
  QVERIFY(hint.width() >= 300 * QFontMetrics(t.list()->font()).horizontalAdvance('x'));
}

// A page of records and its picture lines taller than the list (a large font,
// a small window): the records bar is the only vertical bar, and at the file's
// end its steps and the wheel go on through the page's last lines, then back.
void WindowTest::a_page_that_does_not_fit_has_one_bar() {
  Window t;
  t.open("VTS_01_1.VOB");
  t.w->resize(t.w->minimumSizeHint().width(), t.w->minimumSizeHint().height());
  QApplication::processEvents();
  QScrollBar* lines = t.list()->verticalScrollBar();
  auto last_line_in_sight = [&] {
    const QRect r = t.list()->visualRect(t.w->model()->index(t.rows() - 1));
    return r.isValid() && r.bottom() <= t.list()->viewport()->height();
  };
  QVERIFY2(!last_line_in_sight(), "the page fits: the window is not small enough to test");
  QVERIFY(t.bar()->isVisible());
  QVERIFY(!lines->isVisible());
  // To the last page by Ctrl+Page Down, then to the last record by Ctrl+Down.
  for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_Down}) {
    QString top;
    for (int i = 0; i < 1000 && t.row(0) != top; ++i) {
      top = t.row(0);
      QTest::keyClick(t.list(), key, Qt::ControlModifier);
    }
    QCOMPARE(t.row(0), top);
  }
  QCOMPARE(t.w->session().app.file.current_record, t.w->session().app.file.record_count);
  const auto page = t.listing().lines();
  QVERIFY(!last_line_in_sight());
  // The records bar's down arrow shows the page's lines below, the page stays.
  for (int i = 0; i < t.rows() && !last_line_in_sight(); ++i)
    t.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QVERIFY(last_line_in_sight());
  QCOMPARE(t.listing().lines(), page);
  QVERIFY(!lines->isVisible());
  // The wheel turned back brings the page's top into sight before any record moves.
  auto wheel_up = [&] {
    QWidget* target = t.list()->viewport();
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
  };
  for (int i = 0; i < t.rows() && lines->value() > 0; ++i) {
    wheel_up();
    QCOMPARE(t.listing().lines(), page);
  }
  QCOMPARE(lines->value(), 0);
  wheel_up();
  QVERIFY(t.listing().lines() != page);
}

// The hex and Details views of a record: one bar, the records bar, whose
// steps, page clicks, keys and wheel read the dump's lines and then go on to
// the next record from its top (or the one before from its bottom).
void WindowTest::a_dump_has_one_bar_that_reads_on() {
  Window t;
  t.open("VTS_01_1.VOB");
  QApplication::processEvents();
  QScrollBar* lines = t.list()->verticalScrollBar();
  const FileContext& f = t.w->session().app.file;
  auto wheel = [&](QWidget* target, int dy) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
  };
  auto line_in_sight = [&](int row) {
    const QRect r = t.list()->visualRect(t.w->model()->index(row));
    return r.isValid() && r.top() >= 0 && r.bottom() <= t.list()->viewport()->height();
  };
  // What one way of stepping down shows on its way from record 1 to record 2:
  // every line of record 1's dump in turn, then record 2 from its first line.
  struct Way {
    const char* name;
    std::function<void()> step_down, step_up;
  };
  const Way ways[] = {
      {"the bar's arrow", [&] { t.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
       [&] { t.bar()->triggerAction(QAbstractSlider::SliderSingleStepSub); }},
      {"a click beside the thumb",
       [&] { t.bar()->triggerAction(QAbstractSlider::SliderPageStepAdd); },
       [&] { t.bar()->triggerAction(QAbstractSlider::SliderPageStepSub); }},
      {"Page Down", [&] { QTest::keyClick(t.list(), Qt::Key_PageDown); },
       [&] { QTest::keyClick(t.list(), Qt::Key_PageUp); }},
      {"the wheel over the list", [&] { wheel(t.list()->viewport(), -120); },
       [&] { wheel(t.list()->viewport(), 120); }},
      {"the wheel over the bar", [&] { wheel(t.bar(), -120); }, [&] { wheel(t.bar(), 120); }},
  };
  for (const char* view : {"hex", "details"}) {
    const bool hex = view[0] == 'h';
    const QString title = hex ? QStringLiteral("Hex display of record %1 ")
                              : QStringLiteral("Details display of record %1 ");
    for (const Way& way : ways) {
      const QString what = QStringLiteral("%1, %2").arg(QLatin1String(view), way.name);
      t.open("VTS_01_1.VOB");
      t.click_row(t.row_of_record("000001"));
      t.button(hex ? MainDialog::Button::hex : MainDialog::Button::details)->click();
      QApplication::processEvents();
      QVERIFY2(t.row(0).startsWith(title.arg(1)), qPrintable(what + ": " + t.row(0)));
      QVERIFY2(t.bar()->isVisible() && !lines->isVisible(), qPrintable(what));
      const int dump_rows = t.rows();
      QVERIFY2(!line_in_sight(dump_rows - 1), qPrintable(what + ": the dump fits"));
      std::vector<bool> seen(static_cast<std::size_t>(dump_rows));
      int steps = 0;
      for (; steps < 1000 && t.row(0).startsWith(title.arg(1)); ++steps) {
        for (int r = 0; r < dump_rows; ++r)
          if (line_in_sight(r)) seen[static_cast<std::size_t>(r)] = true;
        way.step_down();
      }
      QVERIFY2(std::count(seen.begin(), seen.end(), false) == 0,
               qPrintable(what + ": a line of record 1 was passed over"));
      QVERIFY2(t.row(0).startsWith(title.arg(2)), qPrintable(what + ": " + t.row(0)));
      QVERIFY2(steps > 1, qPrintable(what));
      QVERIFY2(line_in_sight(0), qPrintable(what + ": record 2 not from its top"));
      // Back up: record 1 again, from its last line.
      way.step_up();
      QVERIFY2(t.row(0).startsWith(title.arg(1)), qPrintable(what + ": " + t.row(0)));
      QVERIFY2(line_in_sight(t.rows() - 1), qPrintable(what + ": record 1 not from its bottom"));
      QVERIFY2(!lines->isVisible(), qPrintable(what));
    }
    // Ctrl with the keys moves whole records, from a dump's middle too, down
    // to the file's first record.
    t.open("VTS_01_1.VOB");
    t.click_row(t.row_of_record("000001"));
    t.button(hex ? MainDialog::Button::hex : MainDialog::Button::details)->click();
    QTest::keyClick(t.list(), Qt::Key_PageDown);
    QTest::keyClick(t.list(), Qt::Key_PageDown, Qt::ControlModifier);
    QVERIFY2(t.row(0).startsWith(title.arg(32)), qPrintable(t.row(0)));
    for (int i = 0; i < 40 && f.current_record > 0; ++i)
      QTest::keyClick(t.list(), Qt::Key_Up, Qt::ControlModifier);
    QVERIFY2(t.row(0).startsWith(title.arg(0)), qPrintable(t.row(0)));
    QTest::keyClick(t.list(), Qt::Key_Down, Qt::ControlModifier);
    QVERIFY2(t.row(0).startsWith(title.arg(1)), qPrintable(t.row(0)));
    // The thumb let go of jumps to its page, as in the records view.
    t.bar()->setSliderDown(true);
    t.bar()->setSliderPosition(10);
    t.bar()->setSliderDown(false);
    QVERIFY2(t.row(0).startsWith(title.arg(160)), qPrintable(t.row(0)));
  }
}

// An IFO file pages no records: its bar stands for the list's lines, thumb and all.
void WindowTest::an_ifo_view_has_one_bar_for_its_lines() {
  Window t;
  t.open("VTS_01_0.IFO");
  t.click_row(0);
  t.button(MainDialog::Button::details)->click();
  QApplication::processEvents();
  QScrollBar* lines = t.list()->verticalScrollBar();
  QVERIFY2(lines->maximum() > 0, "the table fits: nothing to scroll");
  QVERIFY(t.bar()->isVisible());
  QVERIFY(!lines->isVisible());
  QCOMPARE(t.bar()->maximum(), lines->maximum());
  QCOMPARE(t.bar()->pageStep(), lines->pageStep());
  const auto table = t.listing().lines();
  t.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  QCOMPARE(lines->value(), 1);
  t.bar()->triggerAction(QAbstractSlider::SliderToMaximum);
  QCOMPARE(lines->value(), lines->maximum());
  // Dragged, the lines follow the thumb at once.
  t.bar()->setSliderDown(true);
  t.bar()->setSliderPosition(2);
  emit t.bar()->sliderMoved(2);
  QCOMPARE(lines->value(), 2);
  t.bar()->setSliderDown(false);
  // Keys and the wheel over the list move the thumb with the lines.
  QTest::keyClick(t.list(), Qt::Key_PageUp);
  QCOMPARE(lines->value(), 0);
  QCOMPARE(t.bar()->value(), 0);
  QTest::keyClick(t.list(), Qt::Key_End);
  QCOMPARE(t.bar()->value(), lines->maximum());
  // The wheel over the bar turns the lines, the desktop's lines a notch.
  const QPointF at(t.bar()->width() / 2.0, t.bar()->height() / 2.0);
  QWheelEvent up(at, t.bar()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(t.bar(), &up);
  QCOMPARE(lines->value(), std::max(0, lines->maximum() - QApplication::wheelScrollLines()));
  QCOMPARE(t.bar()->value(), lines->value());
  QCOMPARE(t.listing().lines(), table);
  // Back on the contents page, which fits, the bar has nowhere to go.
  QTest::keyClick(t.list(), Qt::Key_Escape);
  QApplication::processEvents();
  QCOMPARE(t.bar()->maximum(), lines->maximum());
  // A VOB opened after it pages its records again.
  t.open("VTS_01_1.VOB");
  QCOMPARE(t.bar()->maximum(), 32);
  QCOMPARE(t.bar()->pageStep(), 1);
}

void WindowTest::page_keys_and_wheel_follow_the_view() {
  Window t;
  t.open("VTS_01_1.VOB");
  t.list()->setFocus();
  auto wheel = [&](QWidget* target, int dy) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
  };
  // The records view: the wheel over the list moves a record a notch.
  wheel(t.list()->viewport(), -120);
  QVERIFY2(t.row(0).startsWith("000001 "), qPrintable(t.row(0)));
  // Over the records bar small deltas add up to a notch, and a turn back starts afresh.
  for (int i = 0; i < 3; ++i) wheel(t.bar(), -30);
  QVERIFY2(t.row(0).startsWith("000001 "), qPrintable(t.row(0)));
  wheel(t.bar(), -30);
  QVERIFY2(t.row(0).startsWith("000002 "), qPrintable(t.row(0)));
  wheel(t.bar(), -90);
  wheel(t.bar(), 60);
  wheel(t.bar(), 60);
  QVERIFY2(t.row(0).startsWith("000001 "), qPrintable(t.row(0)));

  // A hex dump: Page Down and the wheel over the list scroll its lines, the record stays.
  t.click_row(0);
  t.button(MainDialog::Button::hex)->click();
  QApplication::processEvents();
  const QString title = t.row(0);
  QVERIFY(title.startsWith("Hex display of record 1 "));
  QScrollBar* lines = t.list()->verticalScrollBar();
  QVERIFY(lines->maximum() > 0);
  QCOMPARE(lines->value(), 0);
  QTest::keyClick(t.list(), Qt::Key_PageDown);
  QCOMPARE(t.row(0), title);
  QVERIFY(lines->value() > 0);
  QTest::keyClick(t.list(), Qt::Key_PageUp);
  QCOMPARE(lines->value(), 0);
  wheel(t.list()->viewport(), -120);
  QCOMPARE(t.row(0), title);
  QVERIFY(lines->value() > 0);
  // Ctrl+Page Down and Ctrl+Down still move records.
  QTest::keyClick(t.list(), Qt::Key_PageDown, Qt::ControlModifier);
  QVERIFY2(t.row(0).startsWith("Hex display of record 32 "), qPrintable(t.row(0)));
  QTest::keyClick(t.list(), Qt::Key_Down, Qt::ControlModifier);
  QVERIFY2(t.row(0).startsWith("Hex display of record 33 "), qPrintable(t.row(0)));
  // Esc leaves the hex view for the page that ends with the record shown.
  QTest::keyClick(t.list(), Qt::Key_Escape);
  QVERIFY(!t.w->session().app.file.hex_mode);
  QVERIFY2(t.row(0).startsWith("000018 "), qPrintable(t.row(0)));

  // An IFO view pages its lines too; Esc leaves Details.
  t.open("VTS_01_0.IFO");
  t.click_row(0);
  t.button(MainDialog::Button::details)->click();
  const auto table = t.listing().lines();
  QTest::keyClick(t.list(), Qt::Key_PageDown);
  QCOMPARE(t.listing().lines(), table);
  QTest::keyClick(t.list(), Qt::Key_Escape);
  QVERIFY(!t.w->session().app.file.details_mode);
  QVERIFY(t.row(0).startsWith("VTSI_MAT"));
}

void WindowTest::opening_starts_in_its_own_view() {
  Window t;
  t.open("VTS_01_1.VOB");
  const auto page = t.listing().lines();
  t.click_row(0);
  t.button(MainDialog::Button::hex)->click();
  QVERIFY(t.w->session().app.file.hex_mode);
  // The next file opens on its contents page, and Details works there at once.
  t.open("VTS_01_0.IFO");
  QVERIFY(t.row(0).startsWith("VTSI_MAT"));
  t.click_row(0);
  t.button(MainDialog::Button::details)->click();
  QVERIFY(t.w->session().app.file.details_mode);
  QVERIFY(!t.row(0).startsWith("VTSI_MAT"));
  // And a VOB opened from a Details view pages its records.
  t.open("VTS_01_1.VOB");
  QCOMPARE(t.listing().lines(), page);
  QTest::keyClick(t.list(), Qt::Key_PageDown);
  QVERIFY2(t.row(0).startsWith("000016 "), qPrintable(t.row(0)));
}

void WindowTest::whole_record_numbers_and_a_bar_over_every_page() {
  Window t;
  // A sparse stream of 1,048,676 records: more than 65,535 pages.
  const QString path = t.dir.filePath("big.VOB");
  const qint64 records = 65536LL * 16 + 100;  // 65,542 pages
  {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QVERIFY(f.resize(records * 2048));
  }
  t.w->open_file(path.toStdString());
  QCOMPARE(t.bar()->maximum(), int(records / 16));
  // The thumb let go at page 65,540 lists the records that page ends with.
  t.bar()->setSliderDown(true);
  t.bar()->setSliderPosition(65540);
  t.bar()->setSliderDown(false);
  QVERIFY2(t.row(0).startsWith("1048624Illegal"), qPrintable(t.row(0)));
  QCOMPARE(t.bar()->value(), 65540);
  // HEX and Details read the whole number of a seven-digit line.
  t.click_row(0);
  t.button(MainDialog::Button::hex)->click();
  QCOMPARE(t.row(0), QStringLiteral("Hex display of record 1048624 at file address 2147581952"));
  // Esc: the page that ends with it (records 1048609 to 1048624).
  QTest::keyClick(t.list(), Qt::Key_Escape);
  t.click_row(1);
  t.button(MainDialog::Button::details)->click();
  QVERIFY2(t.row(0).startsWith("Details display of record 1048610 "), qPrintable(t.row(0)));
}

void WindowTest::desktop_habits() {
  Window t;
  QCOMPARE(t.w->windowTitle(), QStringLiteral("DVD Quillon Tool"));
  // The status bar is there from the start: the first command's remark moves no button.
  QVERIFY(t.w->statusBar()->isVisible());
  const QRect extract_at = t.button(MainDialog::Button::extract)->geometry();
  t.button(MainDialog::Button::go_to)->click();
  QVERIFY(!t.w->statusBar()->currentMessage().isEmpty());
  QCOMPARE(t.button(MainDialog::Button::extract)->geometry(), extract_at);
  // Dialogs keep their own titles, not cut by the application's name.
  QVERIFY(QGuiApplication::applicationDisplayName() == QGuiApplication::applicationName());
  t.open("VTS_01_1.VOB");
  QCOMPARE(t.w->windowTitle(), QStringLiteral("VTS_01_1.VOB - DVD Quillon Tool"));
  // A double-click on a line is Details.
  const int r2 = t.row_of_record("000002");
  const QModelIndex index = t.w->model()->index(r2);
  t.list()->scrollTo(index);
  const QPoint at = t.list()->visualRect(index).center();
  QTest::mouseClick(t.list()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(t.list()->viewport(), Qt::LeftButton, {}, at);
  QCOMPARE(t.row(0), QStringLiteral("Details display of record 2 at file address 4096"));
  // Return on a focused button presses it.
  QPushButton* details = t.button(MainDialog::Button::details);
  details->setFocus();
  QTest::keyClick(details, Qt::Key_Return);
  QVERIFY(t.row(0).startsWith("000000 "));
  // Ctrl+Down and Ctrl+Up move the records also while a button has the focus.
  t.w->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
  QTest::keyClick(details, Qt::Key_Down, Qt::ControlModifier);
  QVERIFY2(t.row(0).startsWith("000001 "), qPrintable(t.row(0)));
  QTest::keyClick(details, Qt::Key_Up, Qt::ControlModifier);
  QVERIFY2(t.row(0).startsWith("000000 "), qPrintable(t.row(0)));
  // Ctrl+C copies the lines selected, in their order.
  t.click_row(2);
  QTest::mouseClick(t.list()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    t.list()->visualRect(t.w->model()->index(0)).center());
  QTest::keyClick(t.list(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(),
           t.row(0) + "\n" + t.row(1) + "\n" + t.row(2) + "\n");
  // HEX takes the line last clicked.
  QCOMPARE(t.w->session().app.listing.selected(), 0);
  // Ctrl+G asks Go To from anywhere in the window.
  t.seam.cancel();
  t.w->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
  QTest::keyClick(t.list(), Qt::Key_G, Qt::ControlModifier);
  QCOMPARE(t.seam.seen.back().kind, QStringLiteral("number"));
  QCOMPARE(t.seam.seen.back().minimum, 0);
  QCOMPARE(t.seam.seen.back().maximum, 518);

  // Recent files: newest first, each once; choosing one opens it.
  t.open("VTS_01_0.IFO");
  t.open("VIDEO_TS.IFO");
  t.open("VTS_01_0.IFO");
  QMenu* recent = t.w->recent_menu();
  emit recent->aboutToShow();
  QStringList entries;
  for (QAction* a : recent->actions()) entries << a->data().toString();
  QCOMPARE(entries,
           QStringList({sample("VTS_01_0.IFO"), sample("VIDEO_TS.IFO"), sample("VTS_01_1.VOB")}));
  recent->actions()[2]->trigger();
  QCOMPARE(QString::fromStdString(t.w->session().app.file.path), sample("VTS_01_1.VOB"));

  // The window comes back where it was closed, on the screen's own area.
  t.w->place_on_screen();
  const QRect area = t.w->screen()->availableGeometry();
  t.w->resize(700, 500);
  t.w->move(area.topLeft() + QPoint(30, 20));
  t.w->close();
  Window again;
  QDir().mkpath(again.dir.filePath("config"));
  QVERIFY(
      QFile::copy(t.dir.filePath("config/falvane.ini"), again.dir.filePath("config/falvane.ini")));
  again.w->place_on_screen();
  QCOMPARE(again.w->size(), QSize(700, 500));
  QCOMPARE(again.w->frameGeometry().topLeft(), area.topLeft() + QPoint(30, 20));
  // A place off every screen is brought back onto one, whole.
  Session& s = again.w->session();
  store_settings(s, {{kWindowKey, format_geometry(QRect(area.right() + 4000, -3000, 5000, 300))}});
  again.w->place_on_screen();
  QVERIFY2(area.contains(again.w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(again.w->x())
                                                                   .arg(again.w->y())
                                                                   .arg(again.w->width())
                                                                   .arg(again.w->height())));
  QVERIFY(!parse_geometry("0x0@1,2"));
  QVERIFY(!parse_geometry("junk"));
  QCOMPARE(parse_geometry("640x480@-10,5"), std::optional<QRect>(QRect(-10, 5, 640, 480)));
}

void WindowTest::buttons_grow_with_the_font() {
  // 24 points is what 9 points come to at 192 dpi: the row of seven no longer
  // fits a 1024 pixel screen, and the buttons wrap onto two rows instead.
  for (int points : {9, 13, 16, 24}) {
    Window t;
    QFont font = t.w->font();
    font.setPointSize(points);
    t.w->setFont(font);
    // Placed the first time as at start-up, before the file opens: the
    // buttons stand in one row unless the screen is too narrow for it.
    t.w->place_on_screen();
    t.open("VTS_01_1.VOB");
    QApplication::processEvents();
    MainDialog* d = t.w->dialog();
    const QString first = QStringLiteral("%1 pt: first %2 px wide, one row needs %3")
                              .arg(points)
                              .arg(t.w->width())
                              .arg(d->one_row_width());
    const int frame = t.w->frameGeometry().width();
    const int row_frame = d->one_row_width() + frame - d->width();
    const int room = t.w->screen()->availableGeometry().width();
    if (row_frame <= room) {
      QVERIFY2(!d->buttons_wrapped(), qPrintable(first));
      QVERIFY2(frame == std::max(640, row_frame), qPrintable(first));
    } else {
      QVERIFY2(d->buttons_wrapped(), qPrintable(first));
      QVERIFY2(frame >= room - 1, qPrintable(first));
    }
    t.w->resize(t.w->minimumSizeHint());
    QApplication::processEvents();
    QCOMPARE(t.w->size(), t.w->minimumSizeHint());
    QCOMPARE(t.list()->font().pointSize(), points);
    QVERIFY2(t.w->minimumSizeHint().width() <= 1000,
             qPrintable(QStringLiteral("%1 pt: minimum width %2")
                            .arg(points)
                            .arg(t.w->minimumSizeHint().width())));
    // The row of seven is wider than the screen at 24 points.
    if (points == 24) QVERIFY(d->buttons_wrapped());
    for (int i = 0; i < 7; ++i) {
      QPushButton* b = t.button(static_cast<MainDialog::Button>(i));
      const QString what = QStringLiteral("%1 pt %2").arg(points).arg(b->text());
      // The whole text, inside the dialog, clear of the list, the bar and every other button.
      QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(what));
      QVERIFY2(b->height() >= b->sizeHint().height(), qPrintable(what));
      QVERIFY2(d->rect().contains(b->geometry()), qPrintable(what));
      QVERIFY2(!b->geometry().intersects(t.bar()->geometry()), qPrintable(what));
      QVERIFY2(!b->geometry().intersects(t.list()->geometry()), qPrintable(what));
      for (int j = 0; j < i; ++j)
        QVERIFY2(
            !b->geometry().intersects(t.button(static_cast<MainDialog::Button>(j))->geometry()),
            qPrintable(what + " over " + t.button(static_cast<MainDialog::Button>(j))->text()));
    }
    // In reading order: left to right, the row of the first ones above the rest.
    for (int i = 1; i < 7; ++i) {
      const QRect a = t.button(static_cast<MainDialog::Button>(i - 1))->geometry();
      const QRect b = t.button(static_cast<MainDialog::Button>(i))->geometry();
      QVERIFY2(b.top() > a.top() || (b.top() == a.top() && b.left() > a.right()),
               qPrintable(QStringLiteral("%1 pt, button %2").arg(points).arg(i)));
    }
    // Wide enough again, they go back to one row.
    if (d->buttons_wrapped()) {
      t.w->resize(t.w->minimumSizeHint().width() * 2, t.w->minimumSizeHint().height());
      QApplication::processEvents();
      QVERIFY(!d->buttons_wrapped());
      QCOMPARE(t.button(MainDialog::Button::assemble)->y(),
               t.button(MainDialog::Button::go_to)->y());
    }
    // The list keeps room for a few lines.
    QVERIFY(t.list()->height() > 4 * QFontMetrics(t.list()->font()).height());
  }
}

void WindowTest::commands_say_why_they_do_nothing() {
  Window t;
  auto remark = [&] { return t.w->statusBar()->currentMessage(); };
  // HEX and Details with no file open (at start, or after an assembly closed
  // it under the lines still shown), with no line chosen, and on an IFO line
  // that names no table.
  using B = MainDialog::Button;
  for (B b : {B::hex, B::details}) {
    t.button(b)->click();
    QVERIFY2(remark().contains("none is open: open a file first"), qPrintable(remark()));
  }
  t.open("VTS_01_1.VOB");
  for (B b : {B::hex, B::details}) {
    t.button(b)->click();
    QVERIFY2(remark().contains("select a line first"), qPrintable(remark()));
  }
  t.open("VTS_01_0.IFO");
  t.click_row(t.row_of_record("VTS_VOB:"));
  QTest::keyClick(t.list(), Qt::Key_Return);
  QVERIFY2(remark().contains("the selected line names none"), qPrintable(remark()));
  QVERIFY(t.row(0).startsWith("VTSI_MAT"));
  t.click_row(0);
  t.button(B::details)->click();
  QVERIFY(t.w->session().app.file.details_mode);
  QVERIFY2(remark().isEmpty(), qPrintable(remark()));
  t.button(B::details)->click();
  QVERIFY2(remark().isEmpty(), qPrintable(remark()));
  // As an assembly leaves it: the file closed, its lines still shown.
  t.w->session().app.file.handle.close();
  t.w->refresh();
  QVERIFY(t.rows() > 0);
  t.click_row(0);
  t.button(B::details)->click();
  QVERIFY2(remark().contains("none is open"), qPrintable(remark()));
  QVERIFY(t.seam.seen.empty());

  // Go To on an IFO file.
  t.open("VTS_01_0.IFO");
  t.button(MainDialog::Button::go_to)->click();
  QVERIFY(t.seam.seen.empty());
  QVERIFY2(t.w->statusBar()->currentMessage().contains("Go To moves through records"),
           qPrintable(t.w->statusBar()->currentMessage()));
  // Disassemble chosen while a table's details are shown.
  t.click_row(0);
  t.button(MainDialog::Button::details)->click();
  t.seam.boxes({false, false, false, false, true});
  t.seam.save_directory = t.dir.path();
  t.button(MainDialog::Button::extract)->click();
  QVERIFY2(t.w->statusBar()->currentMessage().contains("contents page"),
           qPrintable(t.w->statusBar()->currentMessage()));
  QVERIFY(QDir(t.dir.path()).entryList({"*.INI"}, QDir::Files).isEmpty());
  // The next command's remark replaces it; a command without one clears it.
  t.button(MainDialog::Button::clear)->click();
  QVERIFY(t.w->statusBar()->currentMessage().isEmpty());
  // A FIFO named like a VOB is refused at once.
  const QString fifo = t.dir.filePath("pipe.VOB");
  QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  t.w->open_file(fifo.toStdString());
  QCOMPARE(t.seam.messages().size(), std::size_t{1});
  QCOMPARE(t.seam.messages()[0].text, "Can not open " + fifo + ": it is not a regular file");
  // Chosen in the Open dialog, it says the same instead of closing the file silently.
  t.seam.seen.clear();
  t.seam.file(fifo);
  t.w->action("Open")->trigger();
  QCOMPARE(t.seam.messages().size(), std::size_t{1});
  QCOMPARE(t.seam.messages()[0].text, "Can not open " + fifo + ": it is not a regular file");
}

void WindowTest::open_disc_shows_the_overview() {
  Window t;
  t.open("VTS_01_1.VOB");
  QVERIFY(t.bar()->isVisible());
  const QString folder = QStringLiteral(QUILLON_TEST_DATA "/sample/VIDEO_TS");
  t.seam.file(folder);
  t.w->action("Open Disc...")->trigger();

  QCOMPARE(t.seam.seen.size(), std::size_t{1});
  QCOMPARE(t.seam.seen[0].kind, QStringLiteral("file"));
  QCOMPARE(t.seam.seen[0].file_mode, int(QFileDialog::Directory));
  QCOMPARE(t.row(0), "Disc: " + folder);
  QCOMPARE(t.row(1), QStringLiteral("Provider: DVDAuthor 0.7.2"));
  QCOMPARE(t.rows(), static_cast<int>(t.listing().size()));
  QVERIFY2(!t.bar()->isVisible(), "the overview has no records to page through");

  // Save As Text writes the overview's lines.
  const QString out = t.dir.filePath("disc.txt");
  t.seam.file(out);
  t.w->action("Save As Text *.TXT")->trigger();
  QByteArray text = read_all(out);
  QVERIFY2(text.startsWith("Disc: " + folder.toLocal8Bit() + "\r\n"), text.left(80).constData());
  QVERIFY(text.contains("\r\nProblems: none\r\n"));

  // The overview is a view of its own, named in the title and kept among the recent files.
  QVERIFY2(t.w->windowTitle().startsWith(folder), qPrintable(t.w->windowTitle()));
  t.w->recent_menu()->aboutToShow();
  QVERIFY(t.w->recent_menu()->actions().front()->data().toString() == folder);
  // HEX and Details on a line that leads nowhere say why, and the overview stays.
  const int overview_rows = t.rows();
  t.click_row(1);
  t.button(MainDialog::Button::hex)->click();
  QVERIFY2(t.w->statusBar()->currentMessage().contains("Details on a title, chapter or cell"),
           qPrintable(t.w->statusBar()->currentMessage()));
  t.button(MainDialog::Button::details)->click();
  QVERIFY2(t.w->statusBar()->currentMessage().contains("this line has none"),
           qPrintable(t.w->statusBar()->currentMessage()));
  QCOMPARE(t.rows(), overview_rows);
  QCOMPARE(t.row(1), QStringLiteral("Provider: DVDAuthor 0.7.2"));
  // Details on chapter 2 opens the title's VOB at its cell's first record: the
  // navigation pack that starts cell 2 (sectors 169-346).
  int chapter = -1;
  for (int i = 0; i < t.rows(); ++i)
    if (t.row(i).startsWith("  Chapter 2:")) chapter = i;
  QVERIFY(chapter > 0);
  t.click_row(chapter);
  t.button(MainDialog::Button::details)->click();
  QCOMPARE(t.w->session().app.file.file_name, std::string("VTS_01_1.VOB"));
  const int sel = t.w->session().app.listing.selected();
  QVERIFY(sel >= 0);
  QVERIFY2(t.row(sel).startsWith("000169 Navigation"), qPrintable(t.row(sel)));
  QVERIFY(t.bar()->isVisible());
  // Esc comes back to the overview, on the line it left.
  QTest::keyClick(t.list(), Qt::Key_Escape);
  QCOMPARE(t.rows(), overview_rows);
  QCOMPARE(t.w->session().app.listing.selected(), chapter);
  QVERIFY(!t.bar()->isVisible());
  QVERIFY(!t.w->session().app.file.is_open());
}

void WindowTest::find_records_and_lines() {
  Window t;
  t.open("VTS_01_1.VOB");
  // In the Edit menu with the keys a desktop user expects.
  QAction* find = t.w->action("Find...");
  QVERIFY(find);
  QCOMPARE(find->shortcut(), QKeySequence(QKeySequence::Find));
  QCOMPARE(t.w->action("Find Next")->shortcut(), QKeySequence(Qt::Key_F3));
  QCOMPARE(t.w->action("Find Previous")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
  QVERIFY2(t.w->action("Go To")->shortcut() != t.w->action("Find Next")->shortcut(),
           "Ctrl+G stays Go To");
  auto selected = [&t] { return t.row(t.listing().selected()).left(6); };

  // The sample's AC-3 packs are records 2, 20, 34, ...: the first after record 0.
  t.click_row(0);
  t.seam.find(QStringLiteral("stream 0x80"));
  find->trigger();
  QCOMPARE(t.seam.seen.back().kind, QStringLiteral("find"));
  QCOMPARE(selected(), QStringLiteral("000002"));
  QVERIFY2(t.w->statusBar()->currentMessage().startsWith("Found \"stream 0x80\" at record 000002"),
           qPrintable(t.w->statusBar()->currentMessage()));
  // F3 goes on from there, over pages, without the dialog; Shift+F3 goes back.
  t.w->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
  const std::size_t dialogs = t.seam.seen.size();
  QTest::keyClick(t.list(), Qt::Key_F3);
  const QString second = selected();
  QVERIFY2(second.toInt() > 2, qPrintable(second));
  QVERIFY(t.list()->selectionModel()->isSelected(t.w->model()->index(t.listing().selected())));
  // Also while a button has the focus.
  t.button(MainDialog::Button::hex)->setFocus();
  for (int i = 0; i < 3; ++i) QTest::keyClick(t.button(MainDialog::Button::hex), Qt::Key_F3);
  QVERIFY2(t.w->session().app.file.current_record > 16, "the records view moved to a later page");
  QTest::keyClick(t.list(), Qt::Key_F3, Qt::ShiftModifier);
  QTest::keyClick(t.list(), Qt::Key_F3, Qt::ShiftModifier);
  QTest::keyClick(t.list(), Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(selected(), second);
  QCOMPARE(t.seam.seen.size(), dialogs);

  // Nothing found: a clear status line, and the selection stays.
  t.seam.find(QStringLiteral("stream 0x85"));
  find->trigger();
  QCOMPARE(selected(), second);
  QVERIFY2(t.w->statusBar()->currentMessage().contains("no record of VTS_01_1.VOB matches"),
           qPrintable(t.w->statusBar()->currentMessage()));
  // The dialog proposes what was looked for last.
  t.seam.cancel();
  find->trigger();
  QCOMPARE(t.seam.seen.back().text, QStringLiteral("stream 0x85"));

  // In a view of lines (the IFO contents page), text in the lines shown.
  t.open("VTS_01_0.IFO");
  t.seam.find(QStringLiteral("vts_c_adt"));
  find->trigger();
  QVERIFY2(t.row(t.listing().selected()).contains("VTS_C_ADT"),
           qPrintable(t.row(t.listing().selected())));
}

void WindowTest::wide_lines_scroll_sideways() {
  Window t;
  t.open("VTS_01_1.VOB");
  t.w->resize(t.w->minimumSizeHint());
  QApplication::processEvents();
  // The records page with its picture lines, then a hex dump: lines wider
  // than the list get the list's own horizontal bar, which reaches their end.
  for (bool hex : {false, true}) {
    if (hex) {
      t.click_row(0);
      t.button(MainDialog::Button::hex)->click();
      QApplication::processEvents();
    }
    int widest = 0;
    const QFontMetrics fm(t.list()->font());
    for (int i = 0; i < t.rows(); ++i) widest = std::max(widest, fm.horizontalAdvance(t.row(i)));
    QScrollBar* across = t.list()->horizontalScrollBar();
    const QString what = hex ? QStringLiteral("hex") : QStringLiteral("records");
    QVERIFY2(widest > t.list()->viewport()->width(), qPrintable(what));
    QVERIFY2(across->isVisible(), qPrintable(what));
    QVERIFY2(across->maximum() + t.list()->viewport()->width() >= widest, qPrintable(what));
    // Scrolled sideways, the records bar still pages through the records.
    across->setValue(across->maximum());
    QVERIFY(t.bar()->isVisible());
  }
  // At any font size, also where a character's advance is fractional (a
  // fractional scale, or 12 px of most monospace fonts): the bar reaches the
  // end of the widest line of the dump.
  for (int pixels = 9; pixels <= 30; ++pixels) {
    QFont font = t.list()->font();
    font.setPixelSize(pixels);
    t.list()->setFont(font);
    t.button(MainDialog::Button::hex)->click();  // back to the page, and
    t.click_row(0);
    t.button(MainDialog::Button::hex)->click();  // the dump again, drawn anew
    QApplication::processEvents();
    QVERIFY(t.w->session().app.file.hex_mode);
    const QFontMetricsF fm(font);
    qreal widest = 0;
    for (int i = 0; i < t.rows(); ++i) widest = std::max(widest, fm.horizontalAdvance(t.row(i)));
    QScrollBar* across = t.list()->horizontalScrollBar();
    QVERIFY2(across->maximum() + t.list()->viewport()->width() >= widest,
             qPrintable(QStringLiteral("%1 px: the bar reaches %2 of %3")
                            .arg(pixels)
                            .arg(across->maximum() + t.list()->viewport()->width())
                            .arg(widest)));
  }
}

void WindowTest::extract_a_title_from_the_overview() {
  Window t;
  const QString folder = QStringLiteral(QUILLON_TEST_DATA "/sample/VIDEO_TS");
  t.seam.file(folder);
  t.w->action("Open Disc...")->trigger();
  int title = -1;
  for (int i = 0; i < t.rows(); ++i)
    if (t.row(i).startsWith("Title 1:")) title = i;
  QVERIFY(title > 0);
  t.click_row(title);
  const QString out = t.dir.filePath("title");
  QVERIFY(QDir().mkpath(out));
  t.seam.seen.clear();
  t.seam.boxes({false, false});
  t.seam.file(out);
  t.seam.button(QMessageBox::Yes);
  t.button(MainDialog::Button::extract)->click();
  QCOMPARE(t.seam.seen.size(), std::size_t{3});
  QCOMPARE(t.seam.seen[0].title, QStringLiteral("Extract title 1"));
  QCOMPARE(t.seam.seen[1].file_mode, int(QFileDialog::Directory));
  QVERIFY2(t.seam.seen[2].text.contains("title01-video.m2v"), qPrintable(t.seam.seen[2].text));
  QVERIFY(QFileInfo(out + "/title01-video.m2v").size() > 0);
  QVERIFY(QFileInfo::exists(out + "/title01.chapters.xml"));
  QVERIFY2(t.w->statusBar()->currentMessage().startsWith("Extract wrote "),
           qPrintable(t.w->statusBar()->currentMessage()));
  // The report is shown, under the disc's name; Esc returns to the overview on the title's line.
  QVERIFY2(t.row(0).startsWith("Title 1 (title set 1)"), qPrintable(t.row(0)));
  QVERIFY2(t.w->windowTitle().startsWith(folder), qPrintable(t.w->windowTitle()));
  QTest::keyClick(t.list(), Qt::Key_Escape);
  QCOMPARE(t.w->session().app.listing.selected(), title);
  QVERIFY(t.row(0).startsWith("Disc: "));

  // Cancel in the progress dialog stops it, and the status line says so.
  QVERIFY(QDir(out).removeRecursively() && QDir().mkpath(out));
  t.seam.boxes({false, false});
  t.seam.file(out);
  t.seam.button(QMessageBox::Yes);
  t.seam.cancel_at_progress = 1;
  t.button(MainDialog::Button::extract)->click();
  QVERIFY(t.seam.progress_calls >= 1);
  QVERIFY2(t.w->statusBar()->currentMessage().contains("stopped"),
           qPrintable(t.w->statusBar()->currentMessage()));
  QVERIFY(!QFileInfo::exists(out + "/title01.txt"));
}

}  // namespace quillon::test

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  quillon::test::WindowTest tests;
  return QTest::qExec(&tests, argc, argv);
}

#include "window_test.moc"
