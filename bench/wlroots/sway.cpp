#include "sway.h"

#include "pressdelivery.h"
#include "swaytree.h"
#include "timedstart.h"
#include "wlscreen.h"

namespace bench {

namespace {

// Under sway: the robot sees the output's frames as the compositor
// presents them and presses through a virtual pointer, whether the
// program is a Wayland client or an X11 client of XWayland.
class SwayDesk : public Desk {
public:
    SwayDesk(bool x11Client, bool repaint)
        : x11Client(x11Client), layout(SwayLayout()), screen(layout, repaint)
    {}

    Screen &Eyes() override { return screen; }

    std::map<std::string, std::string> ProgramEnvironment() const override
    {
        // DISPLAY and WAYLAND_DISPLAY come from the session.
        return {{"QT_QPA_PLATFORM", x11Client ? "xcb" : "wayland"}};
    }

    std::optional<Rect> WindowOf(pid_t pid) override { return SwayWindowOf(pid); }
    std::string WindowsSeen() override { return SwayWindows(); }

    // The first frame the compositor presented with anything but the black
    // background on the output, the pointer's image left out: sway gives
    // the only window all of it.
    std::pair<pid_t, double> StartTimed(const std::string &path) override
    {
        screen.Watch(layout);
        return StartToFrame(path, ProgramEnvironment(), [this](double since, double deadline) {
            return screen.FirstPainted(since, deadline);
        });
    }

    std::vector<double> PressDelivery() override
    {
        return WaylandPressDelivery(screen, SwayWindowOf, 200);
    }
    std::vector<double> FrameReceipt() const override { return screen.Receipt(); }

private:
    bool x11Client;
    Rect layout;
    WaylandScreen screen;
};

} // namespace

std::unique_ptr<Desk> OpenSwayWayland(const DeskSetting &)
{
    return std::make_unique<SwayDesk>(false, true);
}

std::unique_ptr<Desk> OpenSwayWaylandIdle(const DeskSetting &)
{
    return std::make_unique<SwayDesk>(false, false);
}

std::unique_ptr<Desk> OpenSwayXWayland(const DeskSetting &)
{
    return std::make_unique<SwayDesk>(true, true);
}

} // namespace bench
