#pragma once

#include "desk.h"

#include <memory>
#include <string>

namespace bench {

// An Xvfb of the bench's own, without a window manager or compositor: the
// program's pixels are the screen's once the server has them.
std::unique_ptr<Desk> OpenBareX(const DeskSetting &setting);

} // namespace bench
