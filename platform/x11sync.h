#pragma once

#include "displaysync.h"

#include <xcb/xcb.h>

#include <memory>

namespace zappomat {

// A round trip, which the X server answers only once it has carried out
// every request sent before, the repaint's image among them. On a bare X
// server its pixels are then the screen's. Under a compositor (XWayland)
// they show only at its next frame, and the X side cannot tell when: the
// Present extension's frame counter there steps on a timer of XWayland's
// own, not on the compositor's frames, so its notice comes up to 25 ms
// late even when the frame was shown within 2 ms.
std::unique_ptr<DisplaySync> MakeX11RoundTrip(xcb_connection_t *connection);

} // namespace zappomat
