/*
 * Runs the session script as a child process and waits until its command has written the display's
 * name to a file. The constructor returns only then, and the destructor stops the child.
 */
#include "x11session.h"

#include "clock.h"
#include "processes.h"
#include "xvfb.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

constexpr double StartDeadlineMs = 60000;

std::string Read(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

X11Session::X11Session(const std::string &display, const std::string &wm)
    : folder("zappomat-bench-x11")
{
    UseXFromThreads();
    // The command gets this path as $0 and renames a finished file to it, so once it exists the
    // name in it is complete.
    const std::string ready = folder.Path() + "/ready";
    std::vector<std::string> args{ZAPPOMAT_X11_SESSION, "--wm", wm, "--logs", folder.Path()};
    if (!display.empty())
        args.insert(args.end(), {"--display", display});
    // The command runs once the window manager composites: it names the
    // display in one step, then keeps the session until it is ended.
    args.insert(args.end(),
                {"--", "sh", "-c",
                 R"(echo "$DISPLAY" >"$0.new" && mv "$0.new" "$0"; exec sleep 2147483647)", ready});
    pid = Spawn("/bin/bash", args, {}, true);
    for (const double deadline = Now() + StartDeadlineMs; access(ready.c_str(), F_OK) != 0;) {
        if (!Running(pid) || Now() > deadline) {
            // The destructor does not run when the constructor throws, so the child is stopped
            // here.
            Stop(pid);
            throw std::runtime_error(
                wm + " did not start compositing: " + Read(folder.Path() + "/wm.log"));
        }
        Nap(50000);
    }
    std::istringstream named(Read(ready));
    // Leaves out the newline that echo added.
    std::getline(named, name);
}

X11Session::~X11Session()
{
    Stop(pid);
}

} // namespace bench
