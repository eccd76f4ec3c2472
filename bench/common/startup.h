#pragma once

#include "desk.h"

#include <string>
#include <vector>

namespace bench {

struct StartupRuns {
    std::vector<double> firstFrameMs; // exec to the window's first painted frame
    std::vector<double> peakKiB;      // peak resident set over the run
};

// The fonts fontconfig lists on this system, as a program's would.
int InstalledFonts();

// Starts each program `runs` times on `desk`, alternating, after one
// unmeasured start of each to warm the caches. A run ends 1 s after the
// first frame. The programs find the window icons installed.
void CompareStartup(Desk &desk, const std::vector<std::string> &programs, int runs,
                    std::vector<StartupRuns> &out);

} // namespace bench
