#pragma once

#include "tempfolder.h"

#include <string>
#include <sys/types.h>

namespace bench {

// An X server of its own under a compositing window manager, started by
// scripts/x11-session.sh (`wm`: mutter, xfwm4 or picom) on `display`, or on
// a free display when that is empty; ready once the manager composites,
// and taken down with this object.
class X11Session {
public:
    X11Session(const std::string &display, const std::string &wm);
    ~X11Session();
    X11Session(const X11Session &) = delete;
    X11Session &operator=(const X11Session &) = delete;

    // The display it serves, as ":N".
    const std::string &Name() const { return name; }

private:
    TempFolder folder; // for the session's logs and its ready mark
    std::string name;
    pid_t pid = 0;
};

} // namespace bench
