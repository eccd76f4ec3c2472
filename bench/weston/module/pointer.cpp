/*
 * Feeds motion and button events into a seat of its own, stamped with the monotonic clock. The
 * list of held codes mirrors which buttons are down, so that Button can skip repeats and
 * ReleaseAll can undo presses.
 */
#include "rig.h"

#include "libweston-private.h"

#include <algorithm>

namespace rig {

namespace {

timespec Monotonic()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

} // namespace

Pointer::Pointer(weston_compositor *compositor)
{
    weston_seat_init(&seat, compositor, "rig");
    weston_seat_init_pointer(&seat);
}

Pointer::~Pointer()
{
    weston_seat_release(&seat);
}

void Pointer::Move(double x, double y)
{
    const timespec now = Monotonic();
    notify_motion_absolute(&seat, &now, x, y);
    // A Wayland client may hold back the motion until this frame event ends the group.
    notify_pointer_frame(&seat);
}

std::int64_t Pointer::Button(std::uint32_t code, bool pressed)
{
    const timespec now = Monotonic();
    const auto at = std::find(held.begin(), held.end(), code);
    if (pressed == (at != held.end()))
        return Nanoseconds(now);
    if (pressed)
        held.push_back(code);
    else
        held.erase(at);
    notify_button(&seat, &now, static_cast<std::int32_t>(code),
                  pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    notify_pointer_frame(&seat);
    return Nanoseconds(now);
}

void Pointer::ReleaseAll()
{
    // Button takes the code off the list, which is what ends this loop.
    while (!held.empty())
        Button(held.back(), false);
}

} // namespace rig
