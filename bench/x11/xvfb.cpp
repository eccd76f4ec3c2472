/*
 * Starts an Xvfb process, waits until it accepts a connection, and stops it when the object goes.
 * A display held by a live process is refused before anything is spawned.
 */
#include "xvfb.h"

#include "clock.h"
#include "processes.h"

#include <X11/Xlib.h>

#include <csignal>
#include <fstream>
#include <stdexcept>

namespace bench {

void UseXFromThreads()
{
    // The static runs XInitThreads just once, even with several callers; it has to precede other
    // Xlib calls.
    [[maybe_unused]] static const Status once = XInitThreads();
}

Xvfb::Xvfb(const std::string &display)
{
    UseXFromThreads();
    // A lock whose server is gone is stale; Xvfb replaces it itself.
    const std::string lock = "/tmp/.X" + display.substr(1) + "-lock";
    // Stays 0 without a readable lock file. Display :99 has /tmp/.X99-lock, and signal 0 only asks
    // whether its owner exists.
    long owner = 0;
    std::ifstream existing(lock);
    existing >> owner;
    if (owner > 0 && kill(static_cast<pid_t>(owner), 0) == 0)
        throw std::runtime_error("display " + display + " is in use by process "
                                 + std::to_string(owner));
    // Without -noreset the server would reset when the trial connection below, its last client,
    // closes.
    pid = Spawn("/usr/bin/Xvfb",
                {display, "-nolisten", "tcp", "-dpi", "96", "-screen", "0", "1280x1024x24", "-br",
                 "-noreset"},
                {}, true);
    const double deadline = Now() + 10000;
    while (Now() < deadline) {
        if (!Running(pid))
            throw std::runtime_error("Xvfb " + display + " did not start");
        if (Display *d = XOpenDisplay(display.c_str())) {
            XCloseDisplay(d);
            return;
        }
        Nap(50000);
    }
    Stop(pid);
    throw std::runtime_error("Xvfb " + display + " did not answer in 10 s");
}

Xvfb::~Xvfb()
{
    Stop(pid);
}

} // namespace bench
