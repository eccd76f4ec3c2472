#pragma once

#include "resultreader.h"
#include "screen.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace bench {

// One display system: the robot's eyes and hand on it, what the program
// needs to reach it, where its window lies and when it first painted.
class Desk {
public:
    virtual ~Desk() = default;

    virtual Screen &Eyes() = 0;
    // How the robot reads the program's results and closes its messages:
    // by default through the accessibility bus.
    virtual std::unique_ptr<ResultReader> Reader();
    // Whether programs run here as their Windows builds.
    virtual bool RunsWindowsBuild() const { return false; }
    // The command that starts the program file `path` here.
    virtual std::vector<std::string> Command(const std::string &path) const { return {path}; }
    // Environment variables for a program shown here.
    virtual std::map<std::string, std::string> ProgramEnvironment() const = 0;
    // The window of process `pid` once it is on screen; nothing yet if not.
    virtual std::optional<Rect> WindowOf(pid_t pid) = 0;
    // The windows the desk knows, for a report of one not found.
    virtual std::string WindowsSeen() { return "(no list)"; }
    // Starts `path` and returns its pid and the time from exec to its
    // first painted frame (ms).
    virtual std::pair<pid_t, double> StartTimed(const std::string &path) = 0;
    // How long a press takes to reach a plain client of this display
    // system, outside the program; empty where the bench cannot tell.
    virtual std::vector<double> PressDelivery() = 0;
    // Each captured frame from its presentation to the robot having it;
    // empty where the display system reports no presentation.
    virtual std::vector<double> FrameReceipt() const = 0;
};

// What every desk may need from the run's options.
struct DeskSetting {
    std::string xDisplay; // for an X server of the desk's own
};

// A display system the bench can run the program on.
struct DeskChoice {
    std::string name;    // as --desk takes it
    std::string session; // the compositor scripts/wayland-session.sh must run; empty: none
    std::string about;   // one line for --help
    std::unique_ptr<Desk> (*open)(const DeskSetting &setting);
};

// Every desk, in the order of the table's columns by default.
const std::vector<DeskChoice> &Desks();
// The desk named `name`; nothing for another word.
const DeskChoice *FindDesk(const std::string &name);

} // namespace bench
