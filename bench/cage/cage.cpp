#include "cage.h"

#include "clock.h"
#include "processes.h"
#include "timedstart.h"
#include "xscreen.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace bench {

namespace {

std::string HostDisplay()
{
    const char *name = std::getenv("RIG_HOST_DISPLAY");
    if (!name || !*name)
        throw std::runtime_error("no RIG_HOST_DISPLAY: run the bench in a cage session");
    return name;
}

// cage 0.1.4 has no virtual pointer and reports no presentation. Nested,
// its frames reach the screen the person sees as they reach the X
// server: the robot looks at that server's pixels every 0.1 ms and
// presses through XTest there, as on a bare X server. The window is the
// output: cage gives its one toplevel the whole output, title bar and
// frame that Qt draws included; the robot's aim, the output's centre,
// lies 13 px above the content's, well inside the disc.
class CageDesk : public Desk {
public:
    CageDesk() : screen(HostDisplay()), output(OutputWindow()) {}

    Screen &Eyes() override { return screen; }

    std::map<std::string, std::string> ProgramEnvironment() const override
    {
        // WAYLAND_DISPLAY comes from the session.
        return {{"QT_QPA_PLATFORM", "wayland"}};
    }

    // cage shows a new toplevel at once over the output: the program's
    // window is there once the output shows anything but its black.
    std::optional<Rect> WindowOf(pid_t pid) override
    {
        if (!Running(pid) || !Painted())
            return std::nullopt;
        return output;
    }

    // The first frame is the first look at the output that shows a pixel
    // other than cage's black background.
    std::pair<pid_t, double> StartTimed(const std::string &path) override
    {
        for (const double deadline = Now() + 5000; Painted(); Nap(10000))
            if (Now() > deadline)
                throw std::runtime_error("the output did not clear within 5 s");
        return StartToLook(path, ProgramEnvironment(), [this](double *at) {
            const double before = Now();
            const bool painted = Painted();
            *at = (before + Now()) / 2;
            if (!painted)
                Nap(200);
            return painted;
        });
    }

    // Outside the program a press goes through the X server and cage to
    // the client; the bench has no plain Wayland client here to time it.
    std::vector<double> PressDelivery() override { return {}; }
    std::vector<double> FrameReceipt() const override { return {}; }

private:
    Rect OutputWindow()
    {
        const unsigned long window = screen.TopLevel();
        if (!window)
            throw std::runtime_error("cage shows no output window on " + HostDisplay());
        const Rect r = screen.Geometry(window);
        grab = std::make_unique<ShmGrab>(screen.Handle(), r.width, r.height);
        return r;
    }

    bool Painted()
    {
        if (!grab->Read(output.x, output.y))
            throw std::runtime_error("XShmGetImage failed");
        return grab->AnyNonBlack();
    }

    XScreen screen;
    std::unique_ptr<ShmGrab> grab; // made beforehand, so that only looking happens
    Rect output;
};

} // namespace

std::unique_ptr<Desk> OpenCage(const DeskSetting &)
{
    return std::make_unique<CageDesk>();
}

} // namespace bench
