#pragma once

#include "xdg-shell-client.h"

#include <wayland-client.h>

namespace bench {

// A toplevel window of the bench's own on a connection of its own to the
// compositor, configured and ready for its first buffer. It has no buffer
// yet: the owner attaches one, and destroys what it made before this goes.
struct PlainWindow {
    // `title` may be null; `seat`: bind the compositor's first seat as well.
    // `purpose` names the window in errors ("the animation").
    PlainWindow(const char *purpose, const char *title, bool seat);
    // Ends the window if DestroyWindow has not, and the connection.
    ~PlainWindow();
    PlainWindow(const PlainWindow &) = delete;
    PlainWindow &operator=(const PlainWindow &) = delete;

    void DestroyWindow();

    wl_display *display = nullptr;
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    wl_seat *seat = nullptr;
    xdg_wm_base *shell = nullptr;
    wl_surface *surface = nullptr;
    xdg_surface *shellSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    int width = 0, height = 0; // the compositor's last suggestion; 0: the window's choice
    bool configured = false;
    bool withSeat = false;
};

} // namespace bench
