#pragma once

#include <xcb/xcb.h>

namespace zappomat {

// Tells the window manager that a top-level window, not yet mapped, is a
// modal dialog of the window it is transient for: it keeps it above that
// window and gives it the focus when that window is clicked. Qt sets this
// state only for a window that it makes modal itself, and adds its own
// states to those already set on a window before it maps it.
void SetX11ModalState(xcb_connection_t *connection, xcb_window_t window);

} // namespace zappomat
