#pragma once

#include <string>
#include <sys/types.h>

namespace bench {

// Call before any other Xlib call: the bench uses two connections from two
// threads. Once is enough; later calls do nothing.
void UseXFromThreads();

// An Xvfb of our own, 96 dpi, black root, no TCP.
class Xvfb {
public:
    // On `display`.
    explicit Xvfb(const std::string &display);
    // On a display that Xvfb picks itself among the free ones.
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    const std::string &Name() const { return display; }

private:
    void AwaitServer();

    std::string display;
    pid_t pid = 0;
};

} // namespace bench
