#pragma once
// Whether a window could be shown here, decided before any window library
// starts: one that cannot reach its display ends the process instead of failing.

namespace quillon {

// True when $QT_QPA_PLATFORM names a platform that shows windows of its own
// (anything but offscreen and minimal), or when the Wayland socket of
// $WAYLAND_DISPLAY accepts a connection, or the X server of $DISPLAY accepts
// this client (its connection setup succeeds with the user's authorization).
bool display_reachable();

}  // namespace quillon
