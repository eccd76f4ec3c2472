#pragma once

#include <cstdint>
#include <optional>

namespace bench {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// One look at the disc's centre.
struct Look {
    double time;         // CLOCK_MONOTONIC ms
    std::uint32_t pixel; // 0x00RRGGBB
    // The display system itself reported `time` as the moment this image
    // reached the screen; otherwise it is when the robot looked.
    bool presented;
};

// The robot's eyes and hand on one display system.
class Screen {
public:
    virtual ~Screen() = default;

    // From now on the robot looks at the centre of `window` and presses
    // where a press reaches the window.
    virtual void Aim(const Rect &window) = 0;
    // Forgets what the robot saw but has not looked at yet: Current() then
    // shows the screen as it is now.
    virtual void Refresh() = 0;
    // What the disc's centre shows now, as far as the robot knows.
    virtual Look Current() = 0;
    // The next look; nothing if none comes before `deadline`.
    virtual std::optional<Look> Next(double deadline) = 0;
    // Waits until `until`, keeping the display as a run needs it.
    virtual void Wait(double until) = 0;
    // A press of `button` (1 left, 3 right) and at once its release.
    // Returns when the press was made; `spread` is how well the robot
    // knows it (ms from first to last possible moment).
    virtual double Click(int button, double *spread) = 0;
    // How far either way the robot may misjudge a moment (ms) before a
    // trial says nothing of the program: its own hold-ups, where it sees
    // every frame; more where it sees the screen only through screenshots.
    virtual double Tolerance() const { return 0.5; }
};

} // namespace bench
