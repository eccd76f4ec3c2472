#include "xvfb.h"

#include "clock.h"
#include "processes.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

const std::vector<std::string> ServerArguments{"-nolisten",    "tcp",     "-dpi",
                                               "96",           "-screen", "0",
                                               "1280x1024x24", "-br",     "-noreset"};

} // namespace

void UseXFromThreads()
{
    [[maybe_unused]] static const Status once = XInitThreads();
}

Xvfb::Xvfb(const std::string &display) : display(display)
{
    UseXFromThreads();
    // A lock whose server is gone is stale; Xvfb replaces it itself.
    const std::string lock = "/tmp/.X" + display.substr(1) + "-lock";
    long owner = 0;
    std::ifstream existing(lock);
    existing >> owner;
    if (owner > 0 && kill(static_cast<pid_t>(owner), 0) == 0)
        throw std::runtime_error("display " + display + " is in use by process "
                                 + std::to_string(owner));
    std::vector<std::string> args{display};
    args.insert(args.end(), ServerArguments.begin(), ServerArguments.end());
    pid = Spawn("/usr/bin/Xvfb", args, {}, true);
    AwaitServer();
}

Xvfb::Xvfb()
{
    UseXFromThreads();
    char name[] = "/tmp/zappomat-bench-display.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        throw std::runtime_error("no file for Xvfb's display number");
    close(fd);
    // Xvfb writes the number it took, and a newline, once it listens.
    std::string script = "exec /usr/bin/Xvfb -displayfd 3";
    for (const std::string &a : ServerArguments)
        script += " " + a;
    script += " 3>\"$0\"";
    pid = Spawn("/bin/sh", {"-c", script, name}, {}, true);
    for (const double deadline = Now() + 10000; display.empty();) {
        std::ifstream in(name);
        std::string number;
        if (std::getline(in, number) && !in.eof())
            display = ":" + number;
        else if (!Running(pid) || Now() > deadline) {
            std::remove(name);
            Stop(pid);
            throw std::runtime_error("Xvfb did not take a display");
        } else
            Nap(20000);
    }
    std::remove(name);
    AwaitServer();
}

void Xvfb::AwaitServer()
{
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
