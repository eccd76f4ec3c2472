#pragma once

#include "screen.h"

#include <QString>

#include <cstdint>
#include <sys/types.h>
#include <vector>

namespace bench {

// What the rig's host of libmutter (scripts/compositors/mutter-host.py)
// offers on D-Bus beside mutter's own interfaces.

// A window as mutter sees it.
struct MutterWindow {
    std::uint64_t id = 0;
    QString title;
    pid_t pid = 0;
    bool x11 = false;     // an X11 client of XWayland, framed by mutter
    bool showing = false; // placed and shown on the screen
    Rect frame;           // what mutter counts as the window: with a client's own title bar
    Rect client;          // inside mutter's frame of an X11 window; else the frame
};

std::vector<MutterWindow> MutterWindows();

// Pointer input through a virtual device of mutter's, as a mouse's events
// reach it. Each returns the time mutter's event carries, which the client
// gets as its event time (CLOCK_MONOTONIC ms).
double MutterMovePointer(double x, double y);
// `button` numbered as in X: 1 left, 2 middle, 3 right.
double MutterPressButton(int button, bool pressed);

// Paints the whole screen anew: a screencast that missed its first frame
// gets one.
void MutterRedraw();

} // namespace bench
