#pragma once

#include "desk.h"

#include <memory>

namespace bench {

// Under sway (scripts/wayland-session.sh): the program as a native Wayland
// client with the output repainting or idle, or as an X11 client of
// XWayland with the output repainting.
std::unique_ptr<Desk> OpenSwayWayland(const DeskSetting &setting);
std::unique_ptr<Desk> OpenSwayWaylandIdle(const DeskSetting &setting);
std::unique_ptr<Desk> OpenSwayXWayland(const DeskSetting &setting);

} // namespace bench
