#pragma once
// Prints the lines of the listing page after page in the list's font.
#include <QString>
#include <string>
#include <vector>

class QFont;
class QPrinter;

namespace quillon {

// Returns the number of pages printed (0 when the printer could not start).
int print_listing(QPrinter& printer, const std::vector<std::string>& lines, const QFont& font,
                  const QString& title);

}  // namespace quillon
