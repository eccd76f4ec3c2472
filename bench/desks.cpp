// The one place that chooses a display system's adapters: every desk the
// bench knows, with the compositor session it needs.
#include "desk.h"

#include "mutter.h"
#include "sway.h"
#include "xdesk.h"

namespace bench {

const std::vector<DeskChoice> &Desks()
{
    static const std::vector<DeskChoice> desks{
        {"bare-x", "", "an Xvfb of the bench's own, no compositor", OpenBareX},
        {"x11-mutter", "", "the same under mutter --x11, which reports its frames", OpenX11Mutter},
        {"x11-xfwm4", "", "the same under xfwm4 with its compositor on", OpenX11Xfwm4},
        {"x11-picom", "", "the same under picom (xrender), no window manager", OpenX11Picom},
        {"xwayland", "sway", "the program through XWayland under sway, output repainting",
         OpenSwayXWayland},
        {"wayland", "sway", "the program native under sway, output repainting", OpenSwayWayland},
        {"wayland-idle", "sway", "the same with the output idle", OpenSwayWaylandIdle},
        {"mutter", "mutter", "the program native under mutter (GNOME), output idle", OpenMutter},
        {"mutter-repainting", "mutter",
         "the same with the output repainting; the screencast keeps about every other frame",
         OpenMutterRepainting},
        {"xwayland-mutter", "mutter", "the program through XWayland under mutter, output idle",
         OpenMutterXWayland},
    };
    return desks;
}

const DeskChoice *FindDesk(const std::string &name)
{
    for (const DeskChoice &d : Desks())
        if (d.name == name)
            return &d;
    return nullptr;
}

} // namespace bench
