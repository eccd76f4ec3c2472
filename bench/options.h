#pragma once

#include "desk.h"

#include <string>
#include <vector>

namespace bench {

struct Program {
    std::string path;
    std::string label; // names the program's table
    std::string exe;   // its Windows build, for desks that run that; may be none
};

struct Options {
    std::vector<Program> programs;         // each runs on every desk, in this order
    std::string bareWindow;                // the bare Qt window to compare start-up with
    std::string bareExe;                   // the same for Windows builds: a bare Win32 window
    std::string bareLabel;                 // the same with one text label
    std::vector<const DeskChoice *> desks; // a column of the table each
    std::string display;                   // for the bench's own Xvfb; empty: a free one
    int simpleTests = 3;
    int discriminationTests = 3;
    int loadTests = 1;    // simple tests under CPU load
    int startupRuns = 10; // of each program, alternating
    double idleSeconds = 10;
    bool trace = false;              // every disc, press and long look on stderr
    bool latePresses = false;        // simple tests press around the window's end only
    std::string results;             // a file the run appends its results to
    std::vector<std::string> report; // instead of a run: results files to print together
};

// Parses the command line; prints usage and exits on a bad or --help one.
Options ParseOptions(int argc, char **argv);

} // namespace bench
