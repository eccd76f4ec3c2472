#pragma once

#include "screen.h"
#include "wlscreen.h"

#include <vector>

namespace bench {

// How long a press made through `screen`'s virtual pointer takes to reach
// a plain Wayland client, a window of the bench's own that fills the
// output: the part of every press's way that lies outside the program.
// Checks as well that the event's own time is CLOCK_MONOTONIC ms.
std::vector<double> WaylandPressDelivery(WaylandScreen &screen, int presses);

} // namespace bench
