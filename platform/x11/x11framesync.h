#pragma once

#include "displaysync.h"

#include <xcb/xcb.h>

#include <memory>

class QWidget;

namespace zappomat {

// Whether the screen is composited by a window manager that reports when
// it drew a client's frame: a compositing manager owns _NET_WM_CM_S<n>,
// a live window manager lists _NET_WM_FRAME_DRAWN in _NET_SUPPORTED (as
// mutter does; xfwm4 and picom do not), and the server has SYNC.
bool WindowManagerReportsFrames(xcb_connection_t *connection);

// The extended frame-sync protocol: the window's second frame counter is
// set odd before a repaint, which holds the compositor off the unfinished
// frame, and even after it; the window manager then answers that value
// with _NET_WM_FRAME_DRAWN once it has composited the frame, and with
// _NET_WM_FRAME_TIMINGS once the frame is on the screen. The wait reads
// those answers from Qt's event queue without taking them out of it, so no
// press, timer or other event is handled inside a drawing.
//
// Qt's own counter stays the first: Qt answers the window manager's sync
// requests during an interactive resize with it, and an alarm on it hands
// each answer on to the second, which the window manager then waits for.
std::unique_ptr<DisplaySync> MakeX11FrameSync(QWidget &widget, xcb_connection_t *connection);

} // namespace zappomat
