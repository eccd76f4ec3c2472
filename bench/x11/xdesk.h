#pragma once

#include "desk.h"

#include <memory>
#include <string>

namespace bench {

// An Xvfb of the bench's own, without a window manager or compositor: the
// program's pixels are the screen's once the server has them.
std::unique_ptr<Desk> OpenBareX(const DeskSetting &setting);

// The same under a compositing window manager (scripts/x11-session.sh): the
// robot looks at the root window, where the composited frame shows, and
// finds the program's client area inside the window manager's frame.
std::unique_ptr<Desk> OpenX11Mutter(const DeskSetting &setting);
std::unique_ptr<Desk> OpenX11Xfwm4(const DeskSetting &setting);
std::unique_ptr<Desk> OpenX11Picom(const DeskSetting &setting);

} // namespace bench
