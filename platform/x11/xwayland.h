#pragma once

#include <xcb/xcb.h>

namespace zappomat {

// Whether the X server is Xwayland: a Wayland compositor then shows the
// window's pixels at a frame of its own, which no X client is told of.
bool OnXwayland(xcb_connection_t *connection);

} // namespace zappomat
