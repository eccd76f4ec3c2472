#include "desk.h"

#include "clock.h"
#include "processes.h"
#include "swaytree.h"
#include "wlpressdelivery.h"
#include "wlscreen.h"
#include "xscreen.h"

#include <stdexcept>

namespace bench {

namespace {

constexpr double StartDeadlineMs = 20000;

class BareXDesk : public Desk {
public:
    explicit BareXDesk(const std::string &display)
        : display(display), server(display), screen(display)
    {}

    Screen &Eyes() override { return screen; }

    std::map<std::string, std::string> ProgramEnvironment() const override
    {
        return {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}};
    }

    std::optional<Rect> WindowOf(pid_t pid) override
    {
        if (const unsigned long window = screen.WindowOf(pid))
            return screen.Geometry(window);
        return std::nullopt;
    }

    // The first frame is the first look at the window's area that shows a
    // pixel other than the black root behind it.
    std::pair<pid_t, double> StartTimed(const std::string &path) override
    {
        if (!grab)
            grab = std::make_unique<ShmGrab>(screen.Handle(), Width, Height);
        const double start = Now();
        const pid_t pid = Spawn(path, {}, ProgramEnvironment(), true);
        const double deadline = start + StartDeadlineMs;
        unsigned long window = 0;
        while (!(window = screen.WindowOf(pid))) {
            if (Now() > deadline || !Running(pid)) {
                Stop(pid);
                throw std::runtime_error(path + " showed no window");
            }
            Nap(200);
        }
        const Rect g = screen.Geometry(window);
        if (g.width != Width || g.height != Height) {
            Stop(pid);
            throw std::runtime_error(path + " opened a window of another size");
        }
        double previous = Now();
        for (;;) {
            if (Now() > deadline) {
                Stop(pid);
                throw std::runtime_error(path + " painted nothing");
            }
            const double before = Now();
            if (!grab->Read(g.x, g.y))
                throw std::runtime_error("XShmGetImage failed");
            const double at = (before + Now()) / 2;
            if (grab->AnyNonBlack())
                return {pid, (previous + at) / 2 - start};
            previous = at;
            Nap(200);
        }
    }

    std::vector<double> PressDelivery() override { return screen.PressDelivery(200); }
    std::vector<double> FrameReceipt() const override { return {}; }

private:
    // Both windows open at this client size.
    static constexpr int Width = 792, Height = 573;
    std::string display;
    Xvfb server;
    XScreen screen;
    std::unique_ptr<ShmGrab> grab; // made beforehand, so that only looking happens
};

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

    // The first frame the compositor presented with anything but the black
    // background on the output, the pointer's image left out: sway gives
    // the only window all of it.
    std::pair<pid_t, double> StartTimed(const std::string &path) override
    {
        screen.Watch(layout);
        const double start = Now();
        const pid_t pid = Spawn(path, {}, ProgramEnvironment(), true);
        const auto painted = screen.FirstPainted(start, start + StartDeadlineMs);
        if (!painted) {
            Stop(pid);
            throw std::runtime_error(path + " painted nothing");
        }
        return {pid, *painted - start};
    }

    std::vector<double> PressDelivery() override { return WaylandPressDelivery(screen, 200); }
    std::vector<double> FrameReceipt() const override { return screen.Receipt(); }

private:
    bool x11Client;
    Rect layout;
    WaylandScreen screen;
};

} // namespace

std::string DeskName(DeskKind kind)
{
    switch (kind) {
    case DeskKind::BareX:
        return "bare-x";
    case DeskKind::XWayland:
        return "xwayland";
    case DeskKind::Wayland:
        return "wayland";
    case DeskKind::WaylandIdle:
        return "wayland-idle";
    }
    return {};
}

std::optional<DeskKind> ParseDesk(const std::string &word)
{
    for (DeskKind k :
         {DeskKind::BareX, DeskKind::XWayland, DeskKind::Wayland, DeskKind::WaylandIdle})
        if (DeskName(k) == word)
            return k;
    return std::nullopt;
}

std::unique_ptr<Desk> OpenDesk(DeskKind kind, const std::string &xDisplay)
{
    switch (kind) {
    case DeskKind::BareX:
        return std::make_unique<BareXDesk>(xDisplay);
    case DeskKind::XWayland:
        return std::make_unique<SwayDesk>(true, true);
    case DeskKind::Wayland:
        return std::make_unique<SwayDesk>(false, true);
    case DeskKind::WaylandIdle:
        return std::make_unique<SwayDesk>(false, false);
    }
    throw std::logic_error("unknown desk");
}

} // namespace bench
