// The end-to-end tests' eyes on mutter (tests/e2e/mutterscreen.py): the
// newest frame of mutter's screencast of its monitor, on request.
//   grab X Y W H -> "frame PTS W H\n" and W*H*3 bytes of RGB, row by row
//                   (PTS: mutter's time for the frame, CLOCK_MONOTONIC s)
// It starts with "ready W H\n" once the first frame has come, and takes
// every frame as it comes: a buffer left waiting is one mutter cannot fill,
// and a change painted meanwhile would be lost.
#include "clock.h"
#include "mutterhost.h"
#include "screencast.h"
#include "screencastsession.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Newest {
    double pts = 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;

    void Take(const bench::FrameView &f)
    {
        pts = f.pts;
        width = f.width;
        height = f.height;
        rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        auto *out = rgb.data();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = f.Pixel(x, y);
                *out++ = static_cast<std::uint8_t>(p >> 16);
                *out++ = static_cast<std::uint8_t>(p >> 8);
                *out++ = static_cast<std::uint8_t>(p);
            }
    }
};

// Takes in what PipeWire has, waiting up to `ms`.
void Pump(bench::ScreenCast &cast, int ms)
{
    pollfd p{cast.Fd(), POLLIN, 0};
    poll(&p, 1, ms);
    cast.Dispatch();
}

void Grab(const Newest &frame, int left, int top, int width, int height)
{
    left = std::clamp(left, 0, frame.width);
    top = std::clamp(top, 0, frame.height);
    width = std::clamp(width, 0, frame.width - left);
    height = std::clamp(height, 0, frame.height - top);
    std::printf("frame %.6f %d %d\n", frame.pts / 1000, width, height);
    for (int y = top; y < top + height; ++y)
        std::fwrite(frame.rgb.data()
                        + (static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width)
                           + static_cast<std::size_t>(left))
                              * 3,
                    1, static_cast<std::size_t>(width) * 3, stdout);
}

int Serve()
{
    const bench::ScreenCastSession session;
    Newest frame;
    bench::ScreenCast cast(session.Node(), [&](const bench::FrameView &f) { frame.Take(f); });
    // A stream that connected after mutter painted its first frame waits
    // for the screen's next change: a redraw gives it one.
    for (const double deadline = bench::Now() + 30000; frame.rgb.empty();) {
        if (bench::Now() > deadline)
            throw std::runtime_error("the screencast sent no frame in 30 s");
        Pump(cast, 500);
        if (frame.rgb.empty())
            bench::MutterRedraw();
    }
    std::printf("ready %d %d\n", frame.width, frame.height);
    std::fflush(stdout);
    std::string pending;
    for (;;) {
        pollfd p[2] = {{cast.Fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        poll(p, 2, -1);
        cast.Dispatch();
        if (!(p[1].revents & (POLLIN | POLLHUP)))
            continue;
        char chunk[256];
        const ssize_t n = read(STDIN_FILENO, chunk, sizeof chunk);
        if (n <= 0)
            return 0;
        pending.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::istringstream words(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::string command;
            int x = 0, y = 0, w = 0, h = 0;
            words >> command >> x >> y >> w >> h;
            if (command == "grab")
                Grab(frame, x, y, w, h);
            else
                std::printf("error unknown command\n");
            std::fflush(stdout);
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    try {
        return Serve();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "mutter-frames: %s\n", e.what());
        return 1;
    }
}
