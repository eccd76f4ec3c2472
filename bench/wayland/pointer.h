#pragma once

#include "screen.h"

#include <cstdint>
#include <functional>

namespace bench {

constexpr int CursorReach = 32; // pixels a pointer image may cover from its hot spot

// The Linux input code of an X-numbered button (1 left, 3 right).
constexpr std::uint32_t LinuxButton(int button)
{
    return button == 3 ? 0x111 : 0x110;
}

// Where the robot's pointer waits in a window, and, with `repaint`, a nudge
// of a few pixels there every few ms, so that the output repaints at its
// frame clock, as a desktop does while the mouse moves; otherwise the
// output stays idle between the program's own changes.
class RestingPointer {
public:
    RestingPointer(bool repaint, std::function<void(int x, int y)> move);

    // Moves to the window's top right corner, far from the disc: there a
    // press starts a test from the results screen as well (the bottom holds
    // the result text, which takes no presses).
    void Rest(const Rect &window);
    int X() const { return restX; }
    int Y() const { return restY; }

    void NudgeIfDue();
    // When a wait for `deadline` must wake to nudge on time.
    double WakeBy(double deadline) const;
    // Waits until `until` as WaitUntil does, nudging on time; `pump(by)`
    // handles the display's events until `by` at the latest.
    void Wait(double until, const std::function<void(double by)> &pump);

private:
    bool repaint;
    std::function<void(int, int)> move;
    int restX = 0, restY = 0;
    double nextNudge = 0;
    int nudges = 0;
};

} // namespace bench
