/*
 * Runs the session script as a child process for as long as the object lives. The constructor
 * returns once a mark file appears in a fresh temporary folder, and throws if the process ends or
 * the deadline passes first.
 */
#include "x11session.h"

#include "clock.h"
#include "processes.h"
#include "xvfb.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace bench {

namespace {

constexpr double StartDeadlineMs = 60000;

// Gives an empty string if the file cannot be opened, so a missing log still leaves the rest of
// the message.
std::string Read(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

X11Session::X11Session(const std::string &display, const std::string &wm)
{
    UseXFromThreads();
    std::string pattern = "/tmp/zappomat-bench-x11.XXXXXX";
    // mkdtemp writes the real name over the six X's, so the pattern then holds the folder's path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a folder for the X11 session");
    folder = pattern;
    // Reaches sh as $0, so the path needs no quoting inside the command's text.
    const std::string ready = folder + "/ready";
    // The command runs once the window manager composites: it marks that,
    // then keeps the session until it is ended.
    pid = Spawn("/bin/bash",
                {ZAPPOMAT_X11_SESSION, "--wm", wm, "--display", display, "--logs", folder, "--",
                 "sh", "-c", ": >\"$0\"; exec sleep 2147483647", ready},
                {}, true);
    for (const double deadline = Now() + StartDeadlineMs; access(ready.c_str(), F_OK) != 0;) {
        if (!Running(pid) || Now() > deadline) {
            Stop(pid);
            std::string why = wm;
            why += " did not start compositing on ";
            why += display;
            why += ": ";
            why += Read(folder + "/wm.log");
            throw std::runtime_error(why);
        }
        Nap(50000);
    }
}

X11Session::~X11Session()
{
    Stop(pid);
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace bench
