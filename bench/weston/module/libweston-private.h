#pragma once

// libweston 10 exports these for its backends but installs no header with
// them (they live in its libweston/backend.h and libweston-internal.h); the
// declarations are those of weston 10.0.
#include <libweston/libweston.h>

#include <libweston/version.h>

#include <ctime>

static_assert(WESTON_VERSION_MAJOR == 10, "declared for libweston 10");

extern "C" {
void weston_seat_init(struct weston_seat *seat, struct weston_compositor *ec,
                      const char *seat_name);
void weston_seat_init_pointer(struct weston_seat *seat);
void weston_seat_release(struct weston_seat *seat);
void notify_motion_absolute(struct weston_seat *seat, const struct timespec *time, double x,
                            double y);
void notify_button(struct weston_seat *seat, const struct timespec *time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_pointer_frame(struct weston_seat *seat);
}
