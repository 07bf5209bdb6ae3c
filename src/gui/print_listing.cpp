#include "gui/print_listing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace quillon {

int print_listing(QPrinter& printer, const std::vector<std::string>& lines, const QFont& font,
                  const QString& title) {
  printer.setDocName(title);
  QPainter p;
  if (!p.begin(&printer)) return 0;
  p.setFont(QFont(font, &printer));
  const QFontMetrics fm = p.fontMetrics();
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRect area(0, 0, page.width(), page.height());
  const int line_height = std::max(1, fm.lineSpacing());
  // A line for the page heading and one blank under it.
  const int per_page = std::max(1, area.height() / line_height - 2);
  int pages = 0;
  std::size_t i = 0;
  do {
    if (pages > 0) printer.newPage();
    ++pages;
    int y = fm.ascent();
    p.drawText(0, y, QStringLiteral("%1 - page %2").arg(title).arg(pages));
    y += 2 * line_height;
    for (int n = 0; n < per_page && i < lines.size(); ++n, ++i, y += line_height)
      p.drawText(0, y, QString::fromUtf8(lines[i].data(), static_cast<qsizetype>(lines[i].size())));
  } while (i < lines.size());
  p.end();
  return pages;
}

}  // namespace quillon
