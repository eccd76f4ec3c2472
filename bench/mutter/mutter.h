#pragma once

#include "desk.h"

#include <memory>

namespace bench {

// Under mutter (scripts/wayland-session.sh --compositor mutter): the
// program as a native Wayland client with the output idle or repainting,
// or as an X11 client of XWayland with the output idle.
std::unique_ptr<Desk> OpenMutter(const DeskSetting &setting);
std::unique_ptr<Desk> OpenMutterRepainting(const DeskSetting &setting);
std::unique_ptr<Desk> OpenMutterXWayland(const DeskSetting &setting);

} // namespace bench
