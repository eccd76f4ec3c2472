/*
 * Starts a program on a bare Xvfb server and measures the time from spawning it to its first
 * visible pixel. All the looking goes through one XScreen connection: it finds the window by
 * process id, gives its place on the root window, and supplies the display from which the pixels
 * are grabbed. StartTimed hands back a process that is still running, and the caller has it from
 * then on.
 */
#include "barex.h"

#include "clock.h"
#include "processes.h"
#include "xscreen.h"
#include "xvfb.h"

#include <stdexcept>

namespace bench {

namespace {

// One budget covers both waits: a window that takes 15 s to show leaves 5 s for its first paint.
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
        // The check on the process ends the wait early when the program exits without a window.
        while (!(window = screen.WindowOf(pid))) {
            if (Now() > deadline || !Running(pid)) {
                Stop(pid);
                throw std::runtime_error(path + " showed no window");
            }
            Nap(200);
        }
        const Rect g = screen.Geometry(window);
        // The grab's size is fixed, so a window of another size would be read in part, or together
        // with pixels beside it.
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
            // The paint came between the last black look and this one: with looks 130 and 131 ms
            // after the start, the result is 130.5.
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
    // Declared before the screen, so that the server answers before XScreen connects, and outlives
    // that connection on the way down.
    Xvfb server;
    XScreen screen;
    std::unique_ptr<ShmGrab> grab; // made beforehand, so that only looking happens
};

} // namespace

std::unique_ptr<Desk> OpenBareX(const DeskSetting &setting)
{
    return std::make_unique<BareXDesk>(setting.xDisplay);
}

} // namespace bench
