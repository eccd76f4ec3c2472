#pragma once

#include "desk.h"

#include <memory>

namespace bench {

// Under kwin_wayland (scripts/compositors/kwin.sh): the program as a native
// Wayland client. KWin offers no capture with frame times, so the robot
// sees the screen through screenshots: a coarse check, good to a frame.
std::unique_ptr<Desk> OpenKWin(const DeskSetting &setting);

} // namespace bench
