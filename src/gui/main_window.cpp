#include "gui/main_window.h"

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/disc_command.h"
#include "app/extract_command.h"
#include "app/file_commands.h"
#include "app/find.h"
#include "app/go_to.h"
#include "app/ifo_commands.h"
#include "app/recent_files.h"
#include "app/save_listing.h"
#include "gui/find_dialog.h"
#include "gui/listing_model.h"
#include "gui/print_listing.h"
#include "session/settings.h"

namespace quillon {

namespace {

constexpr const char* kCaption = "DVD Quillon Tool";

const char* const kHelpPage = R"(<h3>DVD Quillon Tool</h3>
<p>Open a file with <b>File &gt; Open</b>, by dropping it on the window, or by naming it on
the command line. A <tt>.VOB</tt> program stream lists its records, sixteen to a page; an
<tt>.IFO</tt> file shows its contents page, one line per table; a <tt>.SUP</tt> file shows its
first sub-picture unit.</p>
<ul>
<li><b>Scroll bar</b> beside the list, <b>Page Up</b>/<b>Page Down</b> and the wheel: in the
records view they move through the records by page or by one record; in the HEX and Details
views of a record they scroll its lines and at the end go on to the next record (or back to
the one before); in an IFO or SUP file they scroll the lines shown. <b>Ctrl+Page
Up</b>/<b>Ctrl+Page Down</b> and <b>Ctrl+Up</b>/<b>Ctrl+Down</b> always move by a page of
records or by one record. In a VOB, dragging the thumb goes to its page of records.</li>
<li><b>HEX</b>: a hexadecimal dump of the record on the selected line; press again to return
to the page.</li>
<li><b>Details</b> (or <b>Enter</b> or a double-click on a line): decodes the record on the selected line, or
shows the full text of the IFO table whose line is selected; press again (or <b>Esc</b>) to
return.</li>
<li><b>Go To</b> (<b>Ctrl+G</b>): jumps to a record by number in the view that is shown.</li>
<li><b>Edit &gt; Find</b> (<b>Ctrl+F</b>), then <b>F3</b> / <b>Shift+F3</b> for the next or
previous match: text in the lines shown. In the records view it looks through every page:
a kind (<tt>video</tt>, <tt>audio</tt>, <tt>ac3</tt>, <tt>mpa</tt>, <tt>lpcm</tt>,
<tt>dts</tt>, <tt>nav</tt>, <tt>subpicture</tt>, <tt>padding</tt>), <tt>stream 0x80</tt> (a
stream or sub-stream id), <tt>pts &gt;= 900000</tt> (also <tt>pts N</tt>, <tt>&gt;</tt>,
<tt>&lt;=</tt>, <tt>&lt;</tt>; 90 kHz ticks), or any other text of the record lines
(<tt>gop</tt>, <tt>frame type 1</tt>).</li>
<li><b>Extract</b>: writes audio, video, MPEG stills or sub-pictures of the open file to
elementary-stream files, or disassembles an open IFO file into an editable list file
(<tt>.INI</tt>). On a title, chapter or cell line of the disc overview it takes that title
off the disc: video, each audio stream, subtitles as VobSub, chapters, and if asked one
Matroska file.</li>
<li><b>Assemble</b>: builds an IFO file from an IFO list file. The VOB files are measured in
the folder the IFO is saved into, so save it beside them; the status line says whether the
IFO was written or left as it was.</li>
<li><b>Clear</b>: empties the list; the file stays open.</li>
<li><b>File &gt; Save As Text</b> keeps every line of the list in a text file;
<b>File &gt; Print</b> prints them.</li>
<li><b>Cancel</b> closes the window and the open file.</li>
</ul>
<p>On the command line, <tt>quillon FILE</tt> opens the window with FILE loaded;
<tt>quillon -asm=LIST.INI -obj=OBJECT.IFO</tt> assembles without a window; subcommands such
as <tt>quillon list FILE</tt>, <tt>hex</tt>, <tt>details</tt>, <tt>contents</tt>,
<tt>extract</tt>, <tt>disassemble</tt> and <tt>assemble</tt> print what the window would show
(see <tt>quillon --help</tt>).</p>)";

// The dialog's circle on a small square, for the title bar and task bar.
QIcon window_icon() {
  QIcon icon;
  for (int size : {16, 32, 48}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, size / 16.0));
    p.setBrush(QColor::fromRgb(kCircleColour));
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

std::string format_geometry(const QRect& r) {
  return QStringLiteral("%1x%2@%3,%4")
      .arg(r.width())
      .arg(r.height())
      .arg(r.x())
      .arg(r.y())
      .toStdString();
}

std::optional<QRect> parse_geometry(const std::string& text) {
  int w = 0, h = 0, x = 0, y = 0;
  char end = 0;
  if (std::sscanf(text.c_str(), "%dx%d@%d,%d%c", &w, &h, &x, &y, &end) != 4) return std::nullopt;
  if (w <= 0 || h <= 0 || w > 100000 || h > 100000) return std::nullopt;
  return QRect(x, y, w, h);
}

std::optional<ScrollCode> scroll_code_for_action(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      return ScrollCode::line_up;
    case QAbstractSlider::SliderSingleStepAdd:
      return ScrollCode::line_down;
    case QAbstractSlider::SliderPageStepSub:
      return ScrollCode::page_up;
    case QAbstractSlider::SliderPageStepAdd:
      return ScrollCode::page_down;
    default:
      return std::nullopt;
  }
}

MainWindow::MainWindow(SessionConfig config, DialogSeam* seam, QWidget* parent)
    : QMainWindow(parent), shell_(seam), session_(shell_, std::move(config)) {
  shell_.set_parent(this);
  setWindowTitle(QString::fromLatin1(kCaption));
  setWindowIcon(window_icon());
  setAcceptDrops(true);

  dialog_ = new MainDialog(this);
  setCentralWidget(dialog_);
  model_ = new ListingModel(session_.app.listing, this);
  QListView* list = dialog_->list();
  list->setModel(model_);
  const QFontMetrics fm(list->font());
  model_->set_cell(QFontMetricsF(list->font()).horizontalAdvance(QLatin1Char('0')),
                   fm.height() + 2);
  list->installEventFilter(this);
  // The selection, not the current row: the view makes a row current on focus
  // without the user choosing it, and HEX with nothing chosen must do nothing.
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this, list](const QItemSelection&, const QItemSelection&) {
            // Of several selected lines, the one last clicked or moved to.
            const QModelIndex current = list->currentIndex();
            if (current.isValid() && list->selectionModel()->isSelected(current)) {
              on_selected_row(current.row());
              return;
            }
            const QModelIndexList rows = list->selectionModel()->selectedRows();
            on_selected_row(rows.isEmpty() ? -1 : rows.front().row());
          });

  // A double-click on a line is Details, where Details would open a view.
  connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid() || session_.app.file.hex_mode || session_.app.file.details_mode) return;
    on_selected_row(index.row());
    details();
  });
  list->viewport()->installEventFilter(this);

  using B = MainDialog::Button;
  auto wire = [this](B b, void (*command)(Session&)) {
    connect(dialog_->button(b), &QPushButton::clicked, this,
            [this, command] { run_command(command); });
  };
  wire(B::assemble, assemble_command);
  wire(B::extract, extract_command);
  connect(dialog_->button(B::details), &QPushButton::clicked, this, [this] { details(); });
  connect(dialog_->button(B::hex), &QPushButton::clicked, this,
          [this] { toggle_view(hex_command); });
  wire(B::clear, clear_command);
  wire(B::go_to, go_to_command);
  connect(dialog_->button(B::cancel), &QPushButton::clicked, this, &QWidget::close);

  QScrollBar* bar = dialog_->scroll_bar();
  bar->installEventFilter(this);
  QScrollBar* lines = list->verticalScrollBar();
  connect(bar, &QAbstractSlider::actionTriggered, this, [this](int action) {
    QScrollBar* records = dialog_->scroll_bar();
    if (bar_job() == BarJob::lines) {
      // Standing for the lines, the bar has already worked out where they go.
      dialog_->list()->verticalScrollBar()->setValue(records->sliderPosition());
      return;
    }
    if (auto code = scroll_code_for_action(action))
      scroll(*code);
    else if (action != QAbstractSlider::SliderMove)
      // Top and bottom move nothing in the core, so the thumb stays where it is.
      records->setSliderPosition(session_.app.scroll.thumb);
  });
  connect(bar, &QAbstractSlider::sliderMoved, this, [this](int pos) {
    if (bar_job() == BarJob::lines) dialog_->list()->verticalScrollBar()->setValue(pos);
  });
  // A dragged thumb counts when it is let go: its position, then the end of the scroll.
  connect(bar, &QAbstractSlider::sliderReleased, this, [this] {
    if (bar_job() == BarJob::lines) return;
    const int pos = dialog_->scroll_bar()->sliderPosition();
    scroll(ScrollCode::thumb_position, pos);
    scroll(ScrollCode::end_scroll);
  });
  connect(lines, &QAbstractSlider::rangeChanged, this, [this] { mirror_lines(); });
  connect(lines, &QAbstractSlider::valueChanged, this, [this] { mirror_lines(); });

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* open = file->addAction(QStringLiteral("&Open"));
  open->setShortcut(QKeySequence::Open);
  connect(open, &QAction::triggered, this, [this] { run_command(open_file_command); });
  QAction* open_disc = file->addAction(QStringLiteral("Open &Disc..."));
  connect(open_disc, &QAction::triggered, this, [this] { run_command(open_disc_command); });
  QAction* open_image = file->addAction(QStringLiteral("Open Disc &Image..."));
  connect(open_image, &QAction::triggered, this, [this] { run_command(open_disc_image_command); });
  recent_ = file->addMenu(QStringLiteral("&Recent files"));
  connect(recent_, &QMenu::aboutToShow, this, [this] { fill_recent_menu(); });
  QAction* print = file->addAction(QStringLiteral("&Print"));
  print->setShortcut(QKeySequence::Print);
  connect(print, &QAction::triggered, this, [this] { print_command(); });
  QAction* save = file->addAction(QStringLiteral("&Save As Text *.TXT"));
  save->setShortcut(QKeySequence::Save);
  connect(save, &QAction::triggered, this, [this] { run_command(save_listing_command); });
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("&Quit"));
  quit->setShortcut(QKeySequence::Quit);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  // Copy and Find, where a desktop user looks for them, with their usual keys.
  QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
  QAction* copy = edit->addAction(QStringLiteral("&Copy"));
  copy->setShortcut(QKeySequence::Copy);
  connect(copy, &QAction::triggered, this, [this] { copy_lines(); });
  edit->addSeparator();
  QAction* find = edit->addAction(QStringLiteral("&Find..."));
  find->setShortcut(QKeySequence::Find);
  connect(find, &QAction::triggered, this, [this] { find_dialog(); });
  // F3 alone: the platform's FindNext also means Ctrl+G, which is Go To here.
  QAction* find_next = edit->addAction(QStringLiteral("Find &Next"));
  find_next->setShortcut(QKeySequence(Qt::Key_F3));
  connect(find_next, &QAction::triggered, this, [this] { find_again(false); });
  QAction* find_previous = edit->addAction(QStringLiteral("Find &Previous"));
  find_previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  connect(find_previous, &QAction::triggered, this, [this] { find_again(true); });
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  QAction* help_item = help->addAction(QStringLiteral("&Help"));
  help_item->setShortcut(QKeySequence::HelpContents);
  connect(help_item, &QAction::triggered, this, [this] { help_command(); });
  QAction* about = help->addAction(QStringLiteral("&About"));
  connect(about, &QAction::triggered, this, [this] { about_command(); });
  // Go To has its button; the shortcut works from anywhere in the window.
  auto* go_to = new QAction(QStringLiteral("Go To"), this);
  go_to->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(go_to, &QAction::triggered, this, [this] { run_command(go_to_command); });
  addAction(go_to);
  dialog_->button(B::go_to)->setToolTip(QStringLiteral("Go To a record (Ctrl+G)"));

  // Made now, so the first remark does not push the buttons up under the pointer.
  statusBar()->setSizeGripEnabled(true);
  shell_.set_status_sink([this](const QString& text) { statusBar()->showMessage(text); });
  // Records move with Ctrl+Up/Down and Ctrl+Page Up/Down wherever the focus is,
  // also on a button, whose own arrow keys would move the focus instead.
  const std::pair<QKeySequence, ScrollCode> moves[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Up), ScrollCode::line_up},
      {QKeySequence(Qt::CTRL | Qt::Key_Down), ScrollCode::line_down},
      {QKeySequence(Qt::CTRL | Qt::Key_PageUp), ScrollCode::page_up},
      {QKeySequence(Qt::CTRL | Qt::Key_PageDown), ScrollCode::page_down},
  };
  for (const auto& [keys, code] : moves) {
    auto* move = new QAction(this);
    move->setShortcut(keys);
    connect(move, &QAction::triggered, this, [this, c = code] { step_records(c); });
    addAction(move);
  }
  fill_recent_menu();

  resize(640, 480);
  refresh();
}

MainWindow::~MainWindow() {
  // The list view must let go of the model before the listing behind it goes.
  dialog_->list()->setModel(nullptr);
}

QAction* MainWindow::action(const QString& text) const {
  // Found by the text as read, without the mnemonic's ampersand.
  auto plain = [](QString t) { return t.remove(QLatin1Char('&')); };
  for (QAction* menu : menuBar()->actions())
    for (QAction* a : menu->menu()->actions())
      if (plain(a->text()) == plain(text)) return a;
  for (QAction* a : actions())
    if (plain(a->text()) == plain(text)) return a;
  return nullptr;
}

void MainWindow::fill_recent_menu() {
  recent_->clear();
  const std::vector<std::string> files = recent_files(session_);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const QString path = QFile::decodeName(files[i].c_str());
    QAction* a = recent_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(path));
    a->setData(path);
    const std::string chosen = files[i];
    connect(a, &QAction::triggered, this, [this, chosen] { open_file(chosen); });
  }
  if (files.empty()) recent_->addAction(QStringLiteral("(none yet)"))->setEnabled(false);
}

void MainWindow::place_on_screen() {
  QScreen* screen = QGuiApplication::primaryScreen();
  const std::optional<QRect> saved = parse_geometry(setting_value(session_, kWindowKey));
  if (saved)
    if (QScreen* at = QGuiApplication::screenAt(saved->center())) screen = at;
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
  // The frame is known only once the window manager has taken the window in;
  // the place kept is the frame's, so it must be known to put the client under it.
  const QString platform = QGuiApplication::platformName();
  if (isVisible() && platform != QLatin1String("offscreen") &&
      platform != QLatin1String("minimal")) {
    QElapsedTimer waited;
    waited.start();
    while (frameGeometry() == geometry() && waited.elapsed() < 1000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  const QPoint inset = geometry().topLeft() - frameGeometry().topLeft();
  const QSize border = frameGeometry().size() - geometry().size();
  // The first time a 640 x 480 frame in the middle of the area; then the size
  // and place it was closed with. Never larger than the area, and kept on it.
  // At a fractional scale the frame's edges are rounded to logical pixels and
  // may come out one device pixel larger than measured: leave one for them.
  const qreal ratio = devicePixelRatioF();
  const int rounding = ratio == std::floor(ratio) ? 0 : 1;
  const QSize room = area.size() - border - QSize(rounding, rounding);
  QSize size = saved ? saved->size() : QSize(640, 480) - border;
  // The first time wide enough for the buttons to stand in one row, where the
  // screen has room for it (a large font); they wrap only on a small screen.
  if (!saved)
    size.setWidth(std::max(size.width(), dialog_->one_row_width() + width() - dialog_->width()));
  size = size.expandedTo(minimumSizeHint()).boundedTo(room);
  const QSize frame = size + border;
  // A first frame wider than 640 stays centred across.
  const QPoint want = saved ? saved->topLeft()
                            : frame_origin(area) - QPoint(std::max(0, frame.width() - 640) / 2, 0);
  const int x =
      std::clamp(want.x(), area.left(), std::max(area.left(), area.right() + 1 - frame.width()));
  const int y =
      std::clamp(want.y(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height()));
  // The client's own rectangle: where it lies inside the frame does not depend
  // on how the window manager reads a move.
  setGeometry(QRect(QPoint(x, y) + inset, size));
}

void MainWindow::remember_geometry() {
  const QRect frame = frameGeometry();
  store_settings(session_, {{kWindowKey, format_geometry(QRect(frame.topLeft(), size()))}});
}

void MainWindow::open_file(const std::string& path) {
  run_command([&path](Session& s) { open_path(s, path, true); });
}

void MainWindow::run_command(const std::function<void(Session&)>& command) {
  // A progress dialog lets events through; a second command must not start
  // inside the first.
  if (busy_) return;
  busy_ = true;
  // A remark belongs to the command that made it.
  statusBar()->clearMessage();
  command(session_);
  // The wait cursor lasts as long as the command that set it.
  shell_.set_cursor(Cursor::normal);
  busy_ = false;
  refresh();
}

MainWindow::BarJob MainWindow::bar_job() const {
  const FileContext& f = session_.app.file;
  if (!f.is_stream()) return BarJob::lines;
  return f.hex_mode || f.details_mode ? BarJob::record_lines : BarJob::records;
}

void MainWindow::scroll(ScrollCode code, std::int32_t position) {
  if (busy_) return;
  // The bar beside the list is the only vertical one, so its steps (and the
  // keys and wheel that stand for them) also reach the lines the list hides.
  const bool up = code == ScrollCode::line_up || code == ScrollCode::page_up;
  const bool down = code == ScrollCode::line_down || code == ScrollCode::page_down;
  const bool page = code == ScrollCode::page_up || code == ScrollCode::page_down;
  QScrollBar* lines = dialog_->list()->verticalScrollBar();
  auto step_lines = [&] {
    lines->triggerAction(
        page ? (up ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd)
             : (up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd));
    if (bar_job() != BarJob::lines)
      dialog_->scroll_bar()->setSliderPosition(session_.app.scroll.thumb);
  };
  auto lines_left = [&] {
    return up ? lines->value() > lines->minimum() : lines->value() < lines->maximum();
  };
  const BarJob job = bar_job();
  if (job == BarJob::lines && (up || down)) {
    step_lines();
    return;
  }
  if (job == BarJob::record_lines && (up || down)) {
    // A dump reads on through the file: its own lines first, then the next
    // record from its top, or the one before from its bottom.
    if (lines_left()) {
      step_lines();
      return;
    }
    const std::uint64_t before = session_.app.file.current_record;
    step_records(up ? ScrollCode::line_up : ScrollCode::line_down);
    if (up && session_.app.file.current_record != before) dialog_->list()->scrollToBottom();
    return;
  }
  // A page of records: a step up first brings the page's top back into sight,
  // and a step down where the records end shows the page's lines below.
  if (job == BarJob::records && up && lines_left()) {
    step_lines();
    return;
  }
  const std::uint64_t before = session_.app.file.current_record;
  run_command([code, position](Session& s) { on_vertical_scroll(s, code, position); });
  if (job == BarJob::records && down && bar_job() == BarJob::records &&
      session_.app.file.current_record == before && lines_left())
    step_lines();
}

void MainWindow::step_records(ScrollCode code) {
  // In a page of records the bar's own steps are the records' steps.
  if (bar_job() == BarJob::records) {
    scroll(code);
    return;
  }
  run_command([code](Session& s) { on_vertical_scroll(s, code, 0); });
}

void MainWindow::mirror_lines() {
  // Where no records are paged (an IFO or SUP file) the bar stands for the
  // list's lines, thumb and all.
  if (bar_job() != BarJob::lines || !session_.app.scroll.shown) return;
  const QScrollBar* lines = dialog_->list()->verticalScrollBar();
  QScrollBar* bar = dialog_->scroll_bar();
  const QSignalBlocker block(bar);
  bar->setRange(lines->minimum(), lines->maximum());
  bar->setSingleStep(lines->singleStep());
  bar->setPageStep(lines->pageStep());
  bar->setSliderPosition(lines->value());
  bar->setValue(lines->value());
}

void MainWindow::refresh() {
  QListView* list = dialog_->list();
  const FileContext& f = session_.app.file;
  // Named after the open file, or the disc whose overview (or a report on
  // it, as a title's extraction) is shown.
  const bool disc = session_.app.disc.shown || session_.app.disc.came_from;
  const std::string& subject = f.is_open() ? f.file_name
                               : disc      ? session_.app.disc.folder
                                           : f.file_name;
  setWindowTitle(subject.empty() || (!f.is_open() && !disc)
                     ? QString::fromLatin1(kCaption)
                     : QFile::decodeName(subject.c_str()) + QStringLiteral(" - ") +
                           QString::fromLatin1(kCaption));
  const QFontMetrics fm(list->font());
  model_->set_cell(QFontMetricsF(list->font()).horizontalAdvance(QLatin1Char('0')),
                   fm.height() + 2);
  syncing_ = true;
  if (model_->sync()) {
    const int sel = session_.app.listing.selected();
    if (sel >= 0) {
      const QModelIndex index = model_->index(sel);
      list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
      list->scrollTo(index);
    } else {
      list->scrollToTop();
    }
  }
  syncing_ = false;

  const ScrollBar& model = session_.app.scroll;
  QScrollBar* bar = dialog_->scroll_bar();
  dialog_->set_bar_shown(model.shown);
  // One vertical bar: where the dialog's bar shows, the list's own is off and
  // the dialog's reaches the lines too (scroll()); without it, the list's.
  list->setVerticalScrollBarPolicy(model.shown ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  if (bar_job() == BarJob::lines) {
    mirror_lines();
    return;
  }
  const QSignalBlocker block(bar);
  bar->setRange(model.min, std::max(model.min, model.max));
  bar->setSingleStep(1);
  bar->setPageStep(1);
  // Inside an action the slider position is what the bar settles on.
  bar->setSliderPosition(model.thumb);
  bar->setValue(model.thumb);
}

void MainWindow::copy_lines() {
  QListView* list = dialog_->list();
  QModelIndexList rows = list->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QStringList text;
  for (const QModelIndex& index : rows) text << model_->data(index, Qt::DisplayRole).toString();
  if (text.isEmpty()) {
    statusBar()->showMessage(QStringLiteral("Copy: select the lines to copy first"));
    return;
  }
  QGuiApplication::clipboard()->setText(text.join(QLatin1Char('\n')) + QLatin1Char('\n'));
  statusBar()->showMessage(QStringLiteral("Copied %1 line(s)").arg(text.size()));
}

void MainWindow::find_dialog() {
  if (busy_) return;
  const QString hint = bar_job() == BarJob::records
                           ? QString::fromLatin1(kFindHelp)
                           : QStringLiteral("Text in the lines shown; case does not matter.");
  FindDialog dlg(hint, find_history_, this);
  const int result = shell_.run(dlg);
  if (result != FindDialog::find_next && result != FindDialog::find_previous) return;
  const QString text = dlg.text().trimmed();
  if (!text.isEmpty()) {
    find_history_.removeAll(text);
    find_history_.prepend(text);
    while (find_history_.size() > 16) find_history_.removeLast();
  }
  run_find(text, result == FindDialog::find_previous);
}

void MainWindow::find_again(bool backward) {
  // Nothing searched for yet: F3 asks what to find, as Ctrl+F does.
  if (find_history_.isEmpty()) {
    find_dialog();
    return;
  }
  run_find(find_history_.front(), backward);
}

void MainWindow::run_find(const QString& text, bool backward) {
  const std::string query = QFile::encodeName(text).toStdString();
  run_command([&query, backward](Session& s) { find_command(s, query, backward); });
  // The line found is the one chosen, and in sight.
  const int sel = session_.app.listing.selected();
  if (sel >= 0) dialog_->list()->scrollTo(model_->index(sel), QAbstractItemView::PositionAtCenter);
}

void MainWindow::details() {
  toggle_view(details_command);
}

void MainWindow::toggle_view(void (*command)(Session&)) {
  const bool contents = contents_page_shown(session_);
  const int row = session_.app.listing.selected();
  run_command(command);
  if (contents && row >= 0 && command == details_command && contents_page_shown(session_))
    // A line that names no table (a VOB's start address) has no Details:
    // say so rather than do nothing.
    statusBar()->showMessage(
        QStringLiteral("Details shows a table of the IFO file, and the selected line names none"));
}

void MainWindow::on_selected_row(int row) {
  if (syncing_ || row < 0) return;
  Listing& listing = session_.app.listing;
  if (listing.selected() == row) return;
  listing.select(row);
  model_->note_revision();
}

void MainWindow::wheel_steps(int delta) {
  // A notch is 120; a touchpad sends many small deltas, which add up to one.
  if (delta == 0) return;
  if ((delta > 0) != (wheel_rest_ > 0)) wheel_rest_ = 0;
  wheel_rest_ += delta;
  // A notch is a record in the records view, and the desktop's lines a notch
  // (three, as a rule) where the bar reaches lines.
  const int steps =
      bar_job() == BarJob::records ? 1 : std::max(1, QApplication::wheelScrollLines());
  while (wheel_rest_ >= 120 || wheel_rest_ <= -120) {
    const bool up = wheel_rest_ > 0;
    wheel_rest_ += up ? -120 : 120;
    // A notch that reaches the end of a dump's lines stops there, and one into
    // another record stops at its first (or last) line: no line goes by unseen.
    const QScrollBar* lines = dialog_->list()->verticalScrollBar();
    const std::uint64_t record = session_.app.file.current_record;
    for (int i = 0; i < steps && session_.app.file.current_record == record; ++i) {
      if (i > 0 && (up ? lines->value() == lines->minimum() : lines->value() == lines->maximum()))
        break;
      scroll(up ? ScrollCode::line_up : ScrollCode::line_down);
    }
  }
}

bool MainWindow::handle_key(QKeyEvent* event, bool in_list) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      // As a click beside the bar's thumb: a page of records in the records
      // view, of the lines shown in the others. With Ctrl, records always.
      const ScrollCode code =
          event->key() == Qt::Key_PageDown ? ScrollCode::page_down : ScrollCode::page_up;
      if (ctrl)
        step_records(code);
      else
        scroll(code);
      return true;
    }
    case Qt::Key_Up:
      if (!ctrl) return false;
      step_records(ScrollCode::line_up);
      return true;
    case Qt::Key_Down:
      if (!ctrl) return false;
      step_records(ScrollCode::line_down);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!in_list) return false;
      details();
      return true;
    case Qt::Key_Escape:
      // Leaves the hex or details view for the page it came from.
      if (session_.app.file.hex_mode)
        toggle_view(hex_command);
      else if (session_.app.file.details_mode)
        details();
      else if (session_.app.disc.came_from)
        run_command([](Session& s) { back_to_disc_overview(s); });
      else
        return false;
      return true;
    default:
      return false;
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The wheel over the bar, or over the list of a program stream, takes the
  // bar's steps (scroll()) instead of letting either bar move on its own; a
  // sideways turn is the list's.
  if (event->type() == QEvent::Wheel && static_cast<QWheelEvent*>(event)->angleDelta().y() != 0 &&
      (watched == dialog_->scroll_bar() ||
       (watched == dialog_->list()->viewport() && bar_job() != BarJob::lines))) {
    wheel_steps(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;
  }
  if (watched == dialog_->list() && event->type() == QEvent::KeyPress &&
      handle_key(static_cast<QKeyEvent*>(event), true))
    return true;
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (!handle_key(event, false)) QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (busy_) {
    event->ignore();
    return;
  }
  remember_geometry();
  close_file(session_);
  refresh();
  event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (mime && mime->hasUrls())
    for (const QUrl& url : mime->urls())
      if (url.isLocalFile()) {
        event->acceptProposedAction();
        return;
      }
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (!mime || !mime->hasUrls()) return;
  // One file is open at a time: the first local file dropped.
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      open_file(QFile::encodeName(url.toLocalFile()).toStdString());
      return;
    }
}

void MainWindow::print_command() {
  if (busy_) return;
  QPrinter printer(QPrinter::HighResolution);
  const FileContext& f = session_.app.file;
  const QString title = f.file_name.empty() || !f.is_open()
                            ? QString::fromLatin1(kCaption)
                            : QFile::decodeName(f.file_name.c_str());
  // Set before the dialog opens, so that printing to a PDF file has a name to write to.
  printer.setDocName(title);
  printer.setOutputFileName(default_print_file());
  QPrintDialog dlg(&printer, this);
  dlg.setWindowTitle(QStringLiteral("Print"));
  if (shell_.run(dlg) != QDialog::Accepted) return;
  if (print_listing(printer, session_.app.listing.lines(), dialog_->list()->font(), title) == 0)
    shell_.message_box("The printer could not be started", "Print", MessageType::ok);
}

QString MainWindow::default_print_file() const {
  const FileContext& f = session_.app.file;
  // Beside the open file when its directory can be written, else in the home directory.
  QString dir = QFile::decodeName(f.directory.c_str());
  if (!f.is_open() || dir.isEmpty() || !QFileInfo(dir).isWritable()) dir = QDir::homePath();
  const QString base = f.is_open() && !f.file_name.empty()
                           ? QFileInfo(QFile::decodeName(f.file_name.c_str())).completeBaseName()
                           : QStringLiteral("quillon");
  return QDir(dir).filePath(base + QStringLiteral(".pdf"));
}

void MainWindow::help_command() {
  QDialog dlg(this);
  dlg.setWindowTitle(QStringLiteral("Help"));
  auto* layout = new QVBoxLayout(&dlg);
  auto* text = new QTextBrowser(&dlg);
  text->setObjectName(QStringLiteral("help"));
  text->setHtml(QString::fromUtf8(kHelpPage));
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
  connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  layout->addWidget(buttons);
  dlg.resize(520, 420);
  shell_.run(dlg);
}

void MainWindow::about_command() {
  QMessageBox box(QMessageBox::Information, QStringLiteral("About"),
                  QStringLiteral("DVD Quillon Tool\nVersion %1\nLists, decodes, extracts and "
                                 "assembles the files of a DVD-Video disc")
                      .arg(QStringLiteral(QUILLON_VERSION)),
                  QMessageBox::Ok, this);
  shell_.run(box);
}

}  // namespace quillon
