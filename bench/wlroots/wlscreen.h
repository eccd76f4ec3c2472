#pragma once

#include "screen.h"

#include <memory>
#include <optional>
#include <vector>

namespace bench {

// The robot's eyes and hand under a wlroots compositor (sway). It captures
// the disc's centre at every output frame that changes anything, through
// wlr-screencopy, whose ready event carries the moment the frame was
// presented; and it presses through a virtual pointer of its own.
class WaylandScreen : public Screen {
public:
    // `layout`: the compositor's whole output layout, for absolute pointer
    // motion. `repaint`: during a run, nudge the pointer a few pixels every
    // few ms in the window's top right corner, so that the output repaints at its
    // frame clock, as a desktop does while the mouse moves; otherwise the
    // output stays idle between the program's own changes.
    WaylandScreen(const Rect &layout, bool repaint);
    ~WaylandScreen() override;
    WaylandScreen(const WaylandScreen &) = delete;
    WaylandScreen &operator=(const WaylandScreen &) = delete;

    void Aim(const Rect &window) override;
    void Refresh() override;
    Look Current() override;
    std::optional<Look> Next(double deadline) override;
    void Wait(double until) override;
    // The compositor took the press halfway between sending it and its
    // reply to a request sent right after it.
    double Click(int button, double *spread) override;

    // Starts watching `area` for painted pixels; for FirstPainted.
    void Watch(const Rect &area);
    // The first frame presented after `since` whose watched area shows
    // anything but black; nothing if none comes before `deadline`.
    std::optional<double> FirstPainted(double since, double deadline);

    // Each captured frame: from its presentation to the bench having it (ms).
    const std::vector<double> &Receipt() const;
    int FailedCaptures() const;

private:
    struct Wayland;
    std::unique_ptr<Wayland> w;
};

} // namespace bench
