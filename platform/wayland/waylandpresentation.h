#pragma once

#include "displaysync.h"

#include <memory>

class QWidget;
struct wl_display;

namespace zappomat {

// On a Wayland compositor: the presentation-time protocol's report for
// the commit that carries the repaint, else the surface's frame callback.
std::unique_ptr<DisplaySync> MakeWaylandPresentation(QWidget &widget, wl_display *display);

} // namespace zappomat
