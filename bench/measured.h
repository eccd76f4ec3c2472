#pragma once

#include "robot.h"
#include "startup.h"
#include "summary.h"

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Idle {
    double all = 0, main = 0; // context switches per second
};

// Everything measured of one program on one display system.
struct Measured {
    std::string failure; // why the run stopped early; what it had measured stays
    Samples normal, loaded;
    Summary looks; // intervals between the robot's looks, from normal.probeGap
    std::vector<double> lateness;
    std::optional<Idle> idleStart, idleResults;
    StartupRuns programUp, bareUp, labelUp; // labelUp: the bare window with a text label
    int fonts = 0; // installed at the start-ups; Qt reads each at its first text
};

// What lies outside the program, measured once per display system.
struct Outside {
    std::vector<double> delivery, receipt;
};

// A whole run, or several merged: a column per display system, a table per
// program.
struct Results {
    std::vector<std::string> desks;
    std::vector<std::string> programs;           // their labels
    std::vector<std::vector<Measured>> measured; // [program][desk]
    std::vector<Outside> outside;                // [desk]
};

} // namespace bench
