#pragma once

#include "desk.h"

#include <memory>

namespace bench {

// The programs' Windows builds under Wine on an Xvfb of the desk's own,
// with no window manager: Wine draws through X11 with its own GDI, and the
// robot looks and presses there as on bare X.
std::unique_ptr<Desk> OpenWine(const DeskSetting &setting);

} // namespace bench
