#pragma once

#include <string>
#include <sys/types.h>

namespace bench {

// Call before any other Xlib call: the bench uses two connections from two
// threads. Once is enough; later calls do nothing.
void UseXFromThreads();

// An Xvfb of our own on `display`, 96 dpi, black root, no TCP.
class Xvfb {
public:
    explicit Xvfb(const std::string &display);
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

private:
    pid_t pid = 0;
};

} // namespace bench
