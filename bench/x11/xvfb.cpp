#include "xvfb.h"

#include "clock.h"
#include "processes.h"

#include <X11/Xlib.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

constexpr double StartDeadlineMs = 10000;

// The display number Xvfb wrote, a line, once it serves it; empty before.
std::string Named(const std::string &file)
{
    std::ifstream in(file);
    std::string number;
    std::getline(in, number);
    return in && !in.eof() ? number : std::string();
}

} // namespace

void UseXFromThreads()
{
    // The static runs XInitThreads just once, even with several callers; it has to precede other
    // Xlib calls.
    [[maybe_unused]] static const Status once = XInitThreads();
}

Xvfb::Xvfb(const std::string &display) : folder("zappomat-bench-xvfb")
{
    UseXFromThreads();
    const std::string file = folder.Path() + "/display";
    // -displayfd names the display on fd 3 once clients may connect: no
    // guess at a free number that another run on this host may take too.
    std::vector<std::string> args{"-c", R"(exec /usr/bin/Xvfb "$@" -displayfd 3 3>"$0")", file};
    if (!display.empty())
        args.push_back(display);
    args.insert(args.end(), {"-nolisten", "tcp", "-dpi", "96", "-screen", "0", "1280x1024x24",
                             "-br", "-noreset"});
    pid = Spawn("/bin/sh", args, {}, true);
    for (const double deadline = Now() + StartDeadlineMs; Now() < deadline; Nap(50000)) {
        if (!Running(pid))
            throw std::runtime_error("Xvfb " + display + " did not start");
        const std::string number = Named(file);
        if (number.empty())
            continue;
        name = ":" + number;
        if (Display *d = XOpenDisplay(name.c_str())) {
            XCloseDisplay(d);
            return;
        }
        break;
    }
    Stop(pid);
    throw std::runtime_error("Xvfb " + display + " did not answer in 10 s");
}

Xvfb::~Xvfb()
{
    Stop(pid);
}

} // namespace bench
