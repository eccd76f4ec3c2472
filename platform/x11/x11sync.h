#pragma once

#include "displaysync.h"

#include <xcb/xcb.h>

#include <memory>

namespace zappomat {

// A round trip, which the X server answers only once it has carried out
// every request sent before, the repaint's image among them. On a bare X
// server its pixels are then the screen's, and the clock read after the
// reply marks the disc. Taking the server's own time instead (SYNC's
// SERVERTIME) and the presses' event times measured worse on a bare X
// server, with presses at random phases: |error| median 0.53 against
// 0.40 ms, signed -0.53 against +0.34. Under a compositor (XWayland) the pixels show only at its
// next frame, and the X side cannot tell when: the Present extension's frame counter there steps on
// a timer of XWayland's own, not on the compositor's frames, so its notice came 10 to 25 ms after
// the repaint even where the frame was shown within 1 ms.
// shownWithin: the DisplaySync's, the longest a compositor between takes.
std::unique_ptr<DisplaySync> MakeX11RoundTrip(xcb_connection_t *connection,
                                              unsigned shownWithin = 0);

} // namespace zappomat
