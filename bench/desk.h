#pragma once

#include "screen.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// The display systems the bench runs the program on.
enum class DeskKind {
    BareX,      // an Xvfb of the bench's own: no compositor
    XWayland,   // the program as an X11 client of the compositor's XWayland
    Wayland,    // the program as a native Wayland client, output repainting
    WaylandIdle // the same with the output idle between the program's changes
};

std::string DeskName(DeskKind kind);
// "bare-x", "xwayland", "wayland", "wayland-idle"; nothing for another word.
std::optional<DeskKind> ParseDesk(const std::string &word);

// One display system: the robot's eyes and hand on it, what the program
// needs to reach it, where its window lies and when it first painted.
class Desk {
public:
    virtual ~Desk() = default;

    virtual Screen &Eyes() = 0;
    // Environment variables for a program shown here.
    virtual std::map<std::string, std::string> ProgramEnvironment() const = 0;
    // The window of process `pid` once it is on screen; nothing yet if not.
    virtual std::optional<Rect> WindowOf(pid_t pid) = 0;
    // Starts `path` and returns its pid and the time from exec to its
    // first painted frame (ms).
    virtual std::pair<pid_t, double> StartTimed(const std::string &path) = 0;
    // How long a press takes to reach a plain client of this display
    // system, outside the program; empty where the bench cannot tell.
    virtual std::vector<double> PressDelivery() = 0;
    // Each captured frame from its presentation to the robot having it;
    // empty where the display system reports no presentation.
    virtual std::vector<double> FrameReceipt() const = 0;
};

// The one place that chooses a display system's adapters. `xDisplay` is
// the display an Xvfb of its own starts on.
std::unique_ptr<Desk> OpenDesk(DeskKind kind, const std::string &xDisplay);

} // namespace bench
