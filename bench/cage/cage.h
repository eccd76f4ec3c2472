#pragma once

#include "desk.h"

#include <memory>

namespace bench {

// Under cage (scripts/compositors/cage.sh), nested on an Xvfb whose screen
// is cage's one output: the program as a native Wayland client.
std::unique_ptr<Desk> OpenCage(const DeskSetting &setting);

} // namespace bench
