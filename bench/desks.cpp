// The one place that chooses a display system's adapters: every desk the
// bench knows, with the compositor session it needs.
#include "desk.h"

#include "cage.h"
#include "kwin.h"
#include "mutter.h"
#include "sway.h"
#include "weston.h"
#include "winedesk.h"
#include "xdesk.h"

namespace bench {

// The table is built at the first call and then shared. Callers get a reference to that one const
// vector, so pointers to its entries hold until the program exits.
const std::vector<DeskChoice> &Desks()
{
    // The second field names the session, empty where the desk needs none. Rows may share an
    // opener: wayland and wayland-144 both use OpenSwayWayland and differ in the session, sway
    // against sway-144. Names must stay distinct, as FindDesk stops at the first match.
    static const std::vector<DeskChoice> desks{
        {"bare-x", "", "an Xvfb of the bench's own, no compositor", OpenBareX},
        {"x11-mutter", "", "the same under mutter --x11, which reports its frames", OpenX11Mutter},
        {"x11-xfwm4", "", "the same under xfwm4 with its compositor on", OpenX11Xfwm4},
        {"x11-picom", "", "the same under picom (xrender), no window manager", OpenX11Picom},
        {"xwayland", "sway", "the program through XWayland under sway, output repainting",
         OpenSwayXWayland},
        {"wayland", "sway", "the program native under sway, output repainting", OpenSwayWayland},
        {"wayland-idle", "sway", "the same with the output idle", OpenSwayWaylandIdle},
        {"weston-xwayland", "weston",
         "the program through XWayland under weston's desktop shell, output repainting",
         OpenWestonXWayland},
        {"weston", "weston", "the program native under weston's desktop shell, output repainting",
         OpenWestonWayland},
        {"weston-idle", "weston", "the same with the output idle", OpenWestonWaylandIdle},
        {"wayland-144", "sway-144", "the program native under sway at 144 Hz, output repainting",
         OpenSwayWayland},
        {"cage", "cage", "the program native under cage, nested on an X server", OpenCage},
        {"kwin", "kwin", "the program native under KWin; a coarse check through screenshots",
         OpenKWin},
        {"mutter", "mutter", "the program native under mutter (GNOME), output idle", OpenMutter},
        {"mutter-repainting", "mutter",
         "the same with the output repainting: a small window of the bench's own animates",
         OpenMutterRepainting},
        {"xwayland-mutter", "mutter", "the program through XWayland under mutter, output idle",
         OpenMutterXWayland},
        {"wine", "", "the program's Windows build under Wine on an Xvfb of its own", OpenWine},
    };
    return desks;
}

// Compares whole names, case included: "weston" passes over "weston-xwayland", which stands before
// it, and finds its own row. The result points into the table, so the caller must not delete it.
const DeskChoice *FindDesk(const std::string &name)
{
    // By reference: a copy would end with its turn of the loop and leave the returned pointer
    // dangling.
    for (const DeskChoice &d : Desks())
        if (d.name == name)
            return &d;
    // No row has this name; the caller must check for null.
    return nullptr;
}

} // namespace bench
