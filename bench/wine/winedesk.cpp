#include "winedesk.h"

#include "wineprefix.h"
#include "winereader.h"
#include "xscreen.h"
#include "xstart.h"
#include "xvfb.h"

#include <optional>

namespace bench {

namespace {

class WineDesk : public Desk {
public:
    WineDesk() : prefix(server.Name()), eyes(std::make_unique<XScreen>(server.Name())) {}

    Screen &Eyes() override { return *eyes; }

    std::unique_ptr<ResultReader> Reader() override
    {
        return std::make_unique<WineReader>(ZAPPOMAT_WINE_READER, ProgramEnvironment());
    }

    bool RunsWindowsBuild() const override { return true; }

    std::vector<std::string> Command(const std::string &path) const override
    {
        return {"/usr/bin/wine", path};
    }

    std::map<std::string, std::string> ProgramEnvironment() const override
    {
        return prefix.ProgramEnvironment();
    }

    // Without a window manager Wine maps a window's client area alone, and
    // sets _NET_WM_PID to the process the bench started.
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
        return StartToFirstPaint(*eyes, *grab, Command(path), ProgramEnvironment());
    }

    std::vector<double> PressDelivery() override { return eyes->PressDelivery(200); }
    std::vector<double> FrameReceipt() const override { return {}; }

private:
    // Both windows' client size at 96 dpi.
    static constexpr int Width = 792, Height = 573;
    Xvfb server;
    WinePrefix prefix;
    std::unique_ptr<XScreen> eyes;
    std::unique_ptr<ShmGrab> grab; // made beforehand, so that only looking happens
};

} // namespace

std::unique_ptr<Desk> OpenWine(const DeskSetting &)
{
    return std::make_unique<WineDesk>();
}

} // namespace bench
