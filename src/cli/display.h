#pragma once
// Whether a window could be shown here, decided before any window library
// starts: one that cannot reach its display ends the process instead of failing.

namespace quillon {

// True when $QT_QPA_PLATFORM names a platform that shows windows of its own
// (anything but offscreen and minimal), or when the Wayland socket of
// $WAYLAND_DISPLAY or the X server of $DISPLAY accepts a connection.
bool display_reachable();

}  // namespace quillon
