#pragma once

#include "screen.h"

#include <optional>
#include <sys/types.h>

namespace bench {

// What KWin says about its windows, asked through a KWin script (over
// D-Bus, org.kde.kwin.Scripting) that reports back to an object of ours.

// The shown window of process `pid` with a caption, in output coordinates:
// with no borders (the rig's window rule), its frame is its client area.
std::optional<Rect> KWinWindowOf(pid_t pid);

} // namespace bench
