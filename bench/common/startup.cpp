/*
 * Counts installed fonts through fontconfig, and measures programs' start time and peak memory in
 * rounds that start each program once.
 */
#include "startup.h"

#include "clock.h"
#include "installedicons.h"
#include "processes.h"

#include <fontconfig/fontconfig.h>

namespace bench {

int InstalledFonts()
{
    FcPattern *all = FcPatternCreate();
    // Listing the index beside the file counts each face of a collection file separately.
    FcObjectSet *file = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet *fonts = all && file ? FcFontList(nullptr, all, file) : nullptr;
    const int count = fonts ? fonts->nfont : 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    if (file)
        FcObjectSetDestroy(file);
    if (all)
        FcPatternDestroy(all);
    return count;
}

void CompareStartup(Desk &desk, const std::vector<std::string> &programs, int runs,
                    std::vector<StartupRuns> &out)
{
    out.assign(programs.size(), {});
    const InstalledIcons icons;
    // Round -1 is the warm-up: with runs = 3, i goes from -1 to 2 and three results are kept.
    for (int i = -1; i < runs; ++i) {
        for (std::size_t p = 0; p < programs.size(); ++p) {
            const auto [pid, firstFrame] = desk.StartTimed(programs[p]);
            WaitUntil(Now() + 1000);
            // Read before Stop, while the process still exists.
            const long peak = PeakResidentKiB(pid);
            Stop(pid);
            if (i < 0)
                continue;
            out[p].firstFrameMs.push_back(firstFrame);
            out[p].peakKiB.push_back(static_cast<double>(peak));
        }
    }
}

} // namespace bench
