#pragma once

#include "displaysync.h"

#include <xcb/xcb.h>

#include <memory>

namespace zappomat {

// A round trip, which the X server answers only once it has carried out
// every request sent before, the repaint's image among them. On a bare X
// server its pixels are then the screen's. The round trip asks for the
// server's own time (the SYNC extension's SERVERTIME counter) where it
// can: the clock that stamps the server's input events, so a disc's and a
// press's readings come from one clock and the reply's way back adds
// nothing. Under a compositor (XWayland) the pixels show only at its next
// frame, and the X side cannot tell when: the Present extension's frame
// counter there steps on a timer of XWayland's own, not on the
// compositor's frames, so its notice came 10 to 25 ms after the repaint
// even where the frame was shown within 1 ms.
std::unique_ptr<DisplaySync> MakeX11RoundTrip(xcb_connection_t *connection);

} // namespace zappomat
