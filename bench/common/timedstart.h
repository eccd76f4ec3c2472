#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace bench {

using Environment = std::map<std::string, std::string>;

// Starts `path` and gives its pid and the ms from exec to its first painted
// frame, as `firstPainted(since, deadline)` finds it on a screen that sees
// every frame and was told beforehand what to watch. Stops the program and
// throws if it paints nothing within 20 s.
std::pair<pid_t, double> StartToFrame(
    const std::string &path, const Environment &environment,
    const std::function<std::optional<double>(double since, double deadline)> &firstPainted);

// The same where the robot sees the screen only look by look: `look(&at)`
// says whether the program's paint shows, as of the moment `at`. The first
// frame counts halfway between the last look without it and the first with
// it. Stops the program and throws if it paints nothing within 20 s or ends.
std::pair<pid_t, double> StartToLook(const std::string &path, const Environment &environment,
                                     const std::function<bool(double *at)> &look);

} // namespace bench
