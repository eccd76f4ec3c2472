/*
 * Parks the pointer in a window and, if repainting is wanted, shifts it back and forth while time
 * passes. Rest must come first, since nudges start from its position.
 */
#include "pointer.h"

#include "clock.h"

#include <algorithm>
#include <utility>

namespace bench {

namespace {

constexpr double NudgeEveryMs = 4;
constexpr int NudgePixels = 3;

} // namespace

RestingPointer::RestingPointer(bool repaint, std::function<void(int x, int y)> move)
    : repaint(repaint), move(std::move(move))
{}

void RestingPointer::Rest(const Rect &window)
{
    restX = window.x + window.width - 16;
    restY = window.y + 16;
    move(restX, restY);
}

void RestingPointer::NudgeIfDue()
{
    if (!repaint || Now() < nextNudge)
        return;
    nudges += 1;
    // Odd nudges go 3 pixels right and even ones return, so the pointer never drifts.
    move(restX + (nudges % 2) * NudgePixels, restY);
    nextNudge = Now() + NudgeEveryMs;
}

double RestingPointer::WakeBy(double deadline) const
{
    return repaint ? std::min(deadline, nextNudge) : deadline;
}

void RestingPointer::Wait(double until, const std::function<void(double by)> &pump)
{
    for (;;) {
        const double left = until - Now();
        if (left <= 0)
            return;
        NudgeIfDue();
        // The pump must return 0.2 ms early; the rest is spent polling the clock.
        if (left > 0.3)
            pump(WakeBy(until - 0.2));
    }
}

} // namespace bench
