#include "startup.h"

#include "clock.h"
#include "processes.h"

#include <stdexcept>

namespace bench {

namespace {

// Both windows open at this client size; the grab is made beforehand so
// that nothing but looking happens once the program runs.
constexpr int Width = 792, Height = 573;

struct Run {
    double firstFrameMs;
    long peakKiB;
};

// The first frame is the first look at the window's area that shows a
// pixel other than the black root behind it.
Run StartOnce(XScreen &screen, ShmGrab &grab, const std::string &path,
              const std::map<std::string, std::string> &environment)
{
    const double start = Now();
    const pid_t pid = Spawn(path, {}, environment, true);
    const double deadline = start + 20000;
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
    double painted = 0;
    while (painted == 0) {
        if (Now() > deadline) {
            Stop(pid);
            throw std::runtime_error(path + " painted nothing");
        }
        const double before = Now();
        if (!grab.Read(g.x, g.y))
            throw std::runtime_error("XShmGetImage failed");
        const double at = (before + Now()) / 2;
        if (grab.AnyNonBlack())
            painted = (previous + at) / 2;
        previous = at;
        Nap(200);
    }
    WaitUntil(painted + 1000);
    const long peak = PeakResidentKiB(pid);
    Stop(pid);
    return {painted - start, peak};
}

} // namespace

void CompareStartup(XScreen &screen, const std::vector<std::string> &programs,
                    const std::map<std::string, std::string> &environment, int runs,
                    std::vector<StartupRuns> &out)
{
    ShmGrab grab(screen.Handle(), Width, Height);
    out.assign(programs.size(), {});
    for (int i = -1; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const Run r = StartOnce(screen, grab, programs[p], environment);
            if (i < 0)
                continue;
            out[p].firstFrameMs.push_back(r.firstFrameMs);
            out[p].peakKiB.push_back(static_cast<double>(r.peakKiB));
        }
    }
}

} // namespace bench
