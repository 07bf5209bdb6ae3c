#pragma once

#include <QStringList>

namespace quillon {

class MainWindow;

// Opens the first argument after the program name that is not an option, as
// if chosen in the Open dialog; false when there is none.
bool open_from_arguments(MainWindow& window, const QStringList& args);

// Runs the window: `quillon` alone, or `quillon FILE` with FILE loaded.
int gui_main(int argc, char** argv);

}  // namespace quillon
