#pragma once

#include "displaysync.h"

#include <xcb/xcb.h>

#include <memory>

class QWidget;

namespace zappomat {

// Whether the X server's output goes through a compositor before the
// screen: XWayland, or a compositing manager owning _NET_WM_CM_S<screen>.
bool X11Composited(xcb_connection_t *connection);

// A bare X server: a round trip, which the server answers only once it
// has carried out every request sent before, the repaint's image among
// them. Its pixels are then the screen's.
std::unique_ptr<DisplaySync> MakeX11RoundTrip(xcb_connection_t *connection);

} // namespace zappomat
