#pragma once

#include "desk.h"

#include <memory>

namespace bench {

// Under weston's desktop shell (scripts/wayland-session.sh --compositor
// weston), through the rig's module: the program as a native Wayland
// client with the output repainting or idle, or as an X11 client of
// XWayland with the output repainting.
std::unique_ptr<Desk> OpenWestonWayland(const DeskSetting &setting);
std::unique_ptr<Desk> OpenWestonWaylandIdle(const DeskSetting &setting);
std::unique_ptr<Desk> OpenWestonXWayland(const DeskSetting &setting);

} // namespace bench
