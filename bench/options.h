#pragma once

#include <string>

namespace bench {

struct Options {
    std::string program;    // the built zappomat
    std::string bareWindow; // the bare Qt window to compare start-up with
    std::string display = ":20";
    int simpleTests = 3;
    int discriminationTests = 3;
    int loadTests = 1;    // simple tests under CPU load
    int startupRuns = 10; // of each program, alternating
    double idleSeconds = 10;
    bool trace = false; // every disc, press and long look on stderr
};

// Parses the command line; prints usage and exits on a bad or --help one.
Options ParseOptions(int argc, char **argv);

} // namespace bench
