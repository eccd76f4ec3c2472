#include "kwin.h"

#include "clock.h"
#include "kwinscreen.h"
#include "kwinwindows.h"
#include "timedstart.h"

#include <stdexcept>

namespace bench {

namespace {

const Rect Output{0, 0, 800, 640}; // the rig's virtual output

class KWinDesk : public Desk {
public:
    Screen &Eyes() override { return screen; }

    std::map<std::string, std::string> ProgramEnvironment() const override
    {
        // WAYLAND_DISPLAY comes from the session.
        return {{"QT_QPA_PLATFORM", "wayland"}};
    }

    std::optional<Rect> WindowOf(pid_t pid) override { return KWinWindowOf(pid); }

    // The first screenshot of the output with anything but KWin's black
    // background: to within a screenshot's time, some 20 to 60 ms.
    std::pair<pid_t, double> StartTimed(const std::string &path) override
    {
        for (const double deadline = Now() + 5000; screen.AnyNonBlack(Output);)
            if (Now() > deadline)
                throw std::runtime_error("the output did not clear within 5 s");
        return StartToLook(path, ProgramEnvironment(), [this](double *at) {
            const bool painted = screen.AnyNonBlack(Output);
            *at = Now(); // as for a look: the pixels as the reply came
            return painted;
        });
    }

    // Neither is measured here: no plain client of the bench's own takes
    // the fake input's presses, and KWin reports no frame's presentation.
    std::vector<double> PressDelivery() override { return {}; }
    std::vector<double> FrameReceipt() const override { return {}; }

private:
    KWinScreen screen;
};

} // namespace

std::unique_ptr<Desk> OpenKWin(const DeskSetting &)
{
    return std::make_unique<KWinDesk>();
}

} // namespace bench
