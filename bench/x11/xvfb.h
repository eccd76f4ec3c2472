#pragma once

#include "tempfolder.h"

#include <string>
#include <sys/types.h>

namespace bench {

// Call before any other Xlib call: the bench uses two connections from two
// threads. Once is enough; later calls do nothing.
void UseXFromThreads();

// An Xvfb of our own, 96 dpi, black root, no TCP: on `display`, or on a
// free display it picks itself when that is empty.
class Xvfb {
public:
    explicit Xvfb(const std::string &display = {});
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    // The display it serves, as ":N".
    const std::string &Name() const { return name; }

private:
    TempFolder folder; // where it names its display
    std::string name;
    pid_t pid = 0;
};

} // namespace bench
