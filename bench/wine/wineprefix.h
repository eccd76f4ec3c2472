#pragma once

#include "timedstart.h"

#include <string>
#include <sys/types.h>

namespace bench {

// A Wine prefix of its own in a temporary folder, made for the X display
// `display`, with its wineserver kept running, so that each program starts
// as on a Windows that has booted; taken down with this object.
class WinePrefix {
public:
    explicit WinePrefix(const std::string &display);
    ~WinePrefix();
    WinePrefix(const WinePrefix &) = delete;
    WinePrefix &operator=(const WinePrefix &) = delete;

    // What a Windows program needs to run in the prefix on the display.
    const Environment &ProgramEnvironment() const { return environment; }

private:
    void End();

    std::string folder;
    Environment environment;
    pid_t server = 0;
};

} // namespace bench
