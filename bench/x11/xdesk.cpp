#include "xdesk.h"

#include "clock.h"
#include "processes.h"
#include "x11session.h"
#include "xscreen.h"
#include "xvfb.h"

#include <optional>
#include <stdexcept>

namespace bench {

namespace {

constexpr double StartDeadlineMs = 20000;

// An X server of the desk's own: a bare Xvfb, or one under the window
// manager `wm`.
class XDesk : public Desk {
public:
    XDesk(const std::string &wanted, const std::string &wm)
    {
        if (wm.empty())
            display = bare.emplace(wanted).Name();
        else
            display = managed.emplace(wanted, wm).Name();
        eyes = std::make_unique<XScreen>(display);
    }

    Screen &Eyes() override { return *eyes; }

    std::map<std::string, std::string> ProgramEnvironment() const override
    {
        return {{"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}};
    }

    std::optional<Rect> WindowOf(pid_t pid) override
    {
        if (const unsigned long window = eyes->WindowOf(pid))
            return eyes->Geometry(window);
        return std::nullopt;
    }

    // The first frame is the first look at the window's area that shows a
    // pixel other than the black root behind it.
    std::pair<pid_t, double> StartTimed(const std::string &path) override
    {
        if (!grab)
            grab = std::make_unique<ShmGrab>(eyes->Handle(), Width, Height);
        const double start = Now();
        const pid_t pid = Spawn(path, {}, ProgramEnvironment(), true);
        const double deadline = start + StartDeadlineMs;
        unsigned long window = 0;
        while (!(window = eyes->WindowOf(pid))) {
            if (Now() > deadline || !Running(pid)) {
                Stop(pid);
                throw std::runtime_error(path + " showed no window");
            }
            Nap(200);
        }
        const Rect g = eyes->Geometry(window);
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

    std::vector<double> PressDelivery() override { return eyes->PressDelivery(200); }
    std::vector<double> FrameReceipt() const override { return {}; }

private:
    // Both windows open at this client size.
    static constexpr int Width = 792, Height = 573;
    std::optional<Xvfb> bare;
    std::optional<X11Session> managed;
    std::string display;
    std::unique_ptr<XScreen> eyes;
    std::unique_ptr<ShmGrab> grab; // made beforehand, so that only looking happens
};

} // namespace

std::unique_ptr<Desk> OpenBareX(const DeskSetting &setting)
{
    return std::make_unique<XDesk>(setting.xDisplay, "");
}

std::unique_ptr<Desk> OpenX11Mutter(const DeskSetting &setting)
{
    return std::make_unique<XDesk>(setting.xDisplay, "mutter");
}

std::unique_ptr<Desk> OpenX11Xfwm4(const DeskSetting &setting)
{
    return std::make_unique<XDesk>(setting.xDisplay, "xfwm4");
}

std::unique_ptr<Desk> OpenX11Picom(const DeskSetting &setting)
{
    return std::make_unique<XDesk>(setting.xDisplay, "picom");
}

} // namespace bench
