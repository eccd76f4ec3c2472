#pragma once

#include "pointer.h"
#include "rigclient.h"
#include "screen.h"

#include <optional>
#include <sys/types.h>
#include <vector>

namespace bench {

// The robot's eyes and hand under weston, through the rig's module inside
// it (module/server.h): it sees the disc's centre in every frame weston
// presents, with that frame's presentation time, and presses through the
// module's pointer, whose events weston handles as the module takes them.
class WestonScreen : public Screen {
public:
    // `repaint`: during a run, nudge the pointer a few pixels every few ms
    // in the window's top right corner, so that the output repaints at its
    // frame clock, as a desktop does while the mouse moves; otherwise the
    // output stays idle between the program's own changes.
    explicit WestonScreen(bool repaint);

    void Aim(const Rect &window) override;
    void Refresh() override;
    Look Current() override;
    std::optional<Look> Next(double deadline) override;
    void Wait(double until) override;
    // The press's moment is the time the module gave its event, as it
    // handed it to weston.
    double Click(int button, double *spread) override;

    // The client area of the largest window of process `pid`, if it shows one.
    std::optional<Rect> WindowOf(pid_t pid);
    // Starts watching the whole output for painted pixels, once it is all
    // black; for FirstPainted. The pointer waits in the far corner.
    void Watch();
    // The first frame presented after `since` that shows anything but
    // black; nothing if none comes before `deadline`.
    std::optional<double> FirstPainted(double since, double deadline);

    // Each presented frame that came while the bench waited for the
    // screen: from its presentation to the bench having it (ms).
    const std::vector<double> &Receipt() const { return receipt; }

private:
    // The next frame or look that came, as a Look of the watched centre,
    // or of whether anything is painted when the whole output is watched.
    std::optional<Look> Take();
    void Move(int x, int y);

    RigClient rig;
    RestingPointer pointer;
    Rect output;
    bool wholeOutput = false;
    Look current{0, 0, true};
    std::vector<double> receipt;
};

} // namespace bench
