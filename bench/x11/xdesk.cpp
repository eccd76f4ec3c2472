#include "xdesk.h"

#include "x11session.h"
#include "xscreen.h"
#include "xstart.h"
#include "xvfb.h"

#include <optional>

namespace bench {

namespace {

// An X server of the desk's own: a bare Xvfb, or one under the window
// manager `wm`.
class XDesk : public Desk {
public:
    XDesk(const std::string &display, const std::string &wm) : display(display)
    {
        if (wm.empty())
            bare.emplace(display);
        else
            managed.emplace(display, wm);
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

    std::pair<pid_t, double> StartTimed(const std::string &path) override
    {
        if (!grab)
            grab = std::make_unique<ShmGrab>(eyes->Handle(), Width, Height);
        return StartToFirstPaint(*eyes, *grab, {path}, ProgramEnvironment());
    }

    std::vector<double> PressDelivery() override { return eyes->PressDelivery(200); }
    std::vector<double> FrameReceipt() const override { return {}; }

private:
    // Both windows open at this client size.
    static constexpr int Width = 792, Height = 573;
    std::string display;
    std::optional<Xvfb> bare;
    std::optional<X11Session> managed;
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
