// The one place that chooses a display system's adapters: every desk the
// bench knows, with the compositor session it needs.
#include "desk.h"

#include "barex.h"
#include "mutter.h"
#include "sway.h"

namespace bench {

const std::vector<DeskChoice> &Desks()
{
    static const std::vector<DeskChoice> desks{
        {"bare-x", "", "an Xvfb of the bench's own, no compositor", OpenBareX},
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
