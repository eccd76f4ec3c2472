/*
 * Puts a weston session behind the Desk interface: a WestonDesk joins a WestonScreen, which
 * watches, presses and finds windows, with the choice of Qt platform for the program it starts.
 * The three Open functions differ only in the two flags they pass. Making a desk connects to the
 * rig module at once, so they throw when it cannot be reached.
 */
#include "weston.h"

#include "pressdelivery.h"
#include "timedstart.h"
#include "westonscreen.h"

namespace bench {

namespace {

class WestonDesk : public Desk {
public:
    WestonDesk(bool x11Client, bool repaint) : x11Client(x11Client), screen(repaint) {}

    Screen &Eyes() override { return screen; }

    std::map<std::string, std::string> ProgramEnvironment() const override
    {
        // DISPLAY and WAYLAND_DISPLAY come from the session.
        return {{"QT_QPA_PLATFORM", x11Client ? "xcb" : "wayland"}};
    }

    std::optional<Rect> WindowOf(pid_t pid) override { return screen.WindowOf(pid); }

    // The first frame weston presented with anything but the black
    // background on the output: the window's decorations or its contents.
    std::pair<pid_t, double> StartTimed(const std::string &path) override
    {
        // The watch comes before the start: it returns only once the output has been black, so
        // that an older window's pixels are not taken for the program's.
        screen.Watch();
        return StartToFrame(path, ProgramEnvironment(), [this](double since, double deadline) {
            return screen.FirstPainted(since, deadline);
        });
    }

    std::vector<double> PressDelivery() override
    {
        return WaylandPressDelivery(
            screen, [this](pid_t pid) { return screen.WindowOf(pid); }, 200);
    }
    std::vector<double> FrameReceipt() const override { return screen.Receipt(); }

private:
    bool x11Client;
    WestonScreen screen;
};

} // namespace

std::unique_ptr<Desk> OpenWestonWayland(const DeskSetting &)
{
    return std::make_unique<WestonDesk>(false, true);
}

std::unique_ptr<Desk> OpenWestonWaylandIdle(const DeskSetting &)
{
    return std::make_unique<WestonDesk>(false, false);
}

std::unique_ptr<Desk> OpenWestonXWayland(const DeskSetting &)
{
    return std::make_unique<WestonDesk>(true, true);
}

} // namespace bench
