#pragma once

#include "xscreen.h"

#include <map>
#include <string>
#include <vector>

namespace bench {

struct StartupRuns {
    std::vector<double> firstFrameMs; // exec to the window's first painted frame
    std::vector<double> peakKiB;      // peak resident set over the run
};

// Starts each program `runs` times, alternating, after one unmeasured
// start of each to warm the caches. A run ends 1 s after the first frame.
void CompareStartup(XScreen &screen, const std::vector<std::string> &programs,
                    const std::map<std::string, std::string> &environment, int runs,
                    std::vector<StartupRuns> &out);

} // namespace bench
