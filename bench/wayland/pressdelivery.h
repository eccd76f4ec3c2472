#pragma once

#include "screen.h"

#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

namespace bench {

// How long a press made through `screen` takes to reach a plain Wayland
// client, a black window of the bench's own, which `windowOf` finds by its
// pid: the part of every press's way that lies outside the program.
// Checks as well that the event's own time is CLOCK_MONOTONIC ms.
std::vector<double> WaylandPressDelivery(Screen &screen,
                                         const std::function<std::optional<Rect>(pid_t)> &windowOf,
                                         int presses);

} // namespace bench
