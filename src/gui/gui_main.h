#pragma once

namespace quillon {

// Runs the window: `quillon` alone, or `quillon FILE` with FILE loaded.
int gui_main(int argc, char** argv);

}  // namespace quillon
