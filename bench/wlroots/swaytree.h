#pragma once

#include "screen.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace bench {

// What sway's IPC (`swaymsg -t get_tree`) says about the desktop.

// The whole output layout in logical pixels.
Rect SwayLayout();
// The mapped window of process `pid`, in layout coordinates.
std::optional<Rect> SwayWindowOf(pid_t pid);
// Every window in the tree: its pid, shell, whether visible, and its name.
std::string SwayWindows();

} // namespace bench
