/*
 * Times a program from its spawn to its first painted pixel, using a connection and a grab the
 * caller lends. It polls for the process's window, requires the grab's size, then polls that area
 * until a pixel is not black.
 */
#include "xstart.h"

#include "clock.h"
#include "processes.h"
#include "xscreen.h"

#include <stdexcept>

namespace bench {

namespace {

constexpr double StartDeadlineMs = 20000;

} // namespace

std::pair<pid_t, double> StartToFirstPaint(XScreen &eyes, ShmGrab &grab,
                                           const std::vector<std::string> &command,
                                           const Environment &environment)
{
    // The command must not be empty: its first element is run, the rest are arguments.
    const std::string &path = command.front();
    const double start = Now();
    const pid_t pid = Spawn(path, {command.begin() + 1, command.end()}, environment, true);
    const double deadline = start + StartDeadlineMs;
    unsigned long window = 0;
    while (!(window = eyes.WindowOf(pid))) {
        if (Now() > deadline || !Running(pid)) {
            Stop(pid);
            throw std::runtime_error(command.back() + " showed no window");
        }
        Nap(200);
    }
    const Rect g = eyes.Geometry(window);
    if (g.width != grab.Width() || g.height != grab.Height()) {
        Stop(pid);
        throw std::runtime_error(command.back() + " opened a window of another size");
    }
    // Lower bound for the paint until a black look replaces it.
    double previous = Now();
    for (;;) {
        if (Now() > deadline) {
            Stop(pid);
            throw std::runtime_error(command.back() + " painted nothing");
        }
        const double before = Now();
        if (!grab.Read(g.x, g.y))
            throw std::runtime_error("XShmGetImage failed");
        // The read's midpoint stands for the look: 40.0 to 40.4 ms counts as 40.2.
        const double at = (before + Now()) / 2;
        if (grab.AnyNonBlack())
            return {pid, (previous + at) / 2 - start};
        previous = at;
        Nap(200);
    }
}

} // namespace bench
