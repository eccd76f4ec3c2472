/*
 * Gives a desk its connection to an X server and times program starts there. Watch has to run
 * first, as the other methods go through the connection it opens. StartTimed spawns the program,
 * polls for its window, checks the size, then polls the window's pixels until one is not black.
 */
#include "xserverdesk.h"

#include "clock.h"
#include "processes.h"
#include "xscreen.h"

#include <stdexcept>
#include <utility>

namespace bench {

namespace {

constexpr double StartDeadlineMs = 20000;
// Both windows open at this client size.
constexpr int Width = 792, Height = 573;

} // namespace

// Defined here because the unique_ptr members need XScreen and ShmGrab complete to delete them.
XServerDesk::XServerDesk() = default;
XServerDesk::~XServerDesk() = default;

void XServerDesk::Watch(const std::string &display, std::shared_ptr<void> running)
{
    server = std::move(running);
    eyes = std::make_unique<XScreen>(display);
}

Screen &XServerDesk::Eyes()
{
    return *eyes;
}

std::optional<Rect> XServerDesk::WindowOf(pid_t pid)
{
    if (const unsigned long window = eyes->WindowOf(pid))
        return eyes->Geometry(window);
    return std::nullopt;
}

std::pair<pid_t, double> XServerDesk::StartTimed(const std::string &path)
{
    // Kept for later starts and made before the clock is read, so its set-up is not timed.
    if (!grab)
        grab = std::make_unique<ShmGrab>(eyes->Handle(), Width, Height);
    const std::vector<std::string> command = Command(path);
    const double start = Now();
    const pid_t pid = Spawn(command.front(), {command.begin() + 1, command.end()},
                            ProgramEnvironment(), true);
    // Both waits share this deadline: a window found after 15 s leaves 5 s to paint.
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

std::vector<double> XServerDesk::PressDelivery()
{
    return eyes->PressDelivery(200);
}

} // namespace bench
