#include "mutter.h"

#include "mutterhost.h"
#include "mutterscreen.h"
#include "pressdelivery.h"
#include "timedstart.h"

namespace bench {

namespace {

class MutterDesk : public Desk {
public:
    MutterDesk(bool x11Client, bool repaint) : x11Client(x11Client), screen(repaint) {}

    Screen &Eyes() override { return screen; }

    std::map<std::string, std::string> ProgramEnvironment() const override
    {
        // WAYLAND_DISPLAY, DISPLAY and XAUTHORITY come from the session.
        return {{"QT_QPA_PLATFORM", x11Client ? "xcb" : "wayland"}};
    }

    // A native window draws its own title bar and border inside what mutter
    // counts as the window; its client area is where it shows black.
    std::optional<Rect> WindowOf(pid_t pid) override
    {
        for (const MutterWindow &w : MutterWindows())
            if (w.pid == pid && w.showing)
                return w.x11 ? w.client : screen.BlackArea(w.frame);
        return std::nullopt;
    }

    // The first frame that shows anything but the empty desktop.
    std::pair<pid_t, double> StartTimed(const std::string &path) override
    {
        screen.Watch();
        return StartToFrame(path, ProgramEnvironment(), [this](double since, double deadline) {
            return screen.FirstPainted(since, deadline);
        });
    }

    std::vector<double> PressDelivery() override
    {
        return WaylandPressDelivery(
            screen, [this](pid_t pid) { return WindowOf(pid); }, 200);
    }

    std::vector<double> FrameReceipt() const override { return screen.Receipt(); }

private:
    bool x11Client;
    MutterScreen screen;
};

} // namespace

std::unique_ptr<Desk> OpenMutter(const DeskSetting &)
{
    return std::make_unique<MutterDesk>(false, false);
}

std::unique_ptr<Desk> OpenMutterRepainting(const DeskSetting &)
{
    return std::make_unique<MutterDesk>(false, true);
}

std::unique_ptr<Desk> OpenMutterXWayland(const DeskSetting &)
{
    return std::make_unique<MutterDesk>(true, false);
}

} // namespace bench
