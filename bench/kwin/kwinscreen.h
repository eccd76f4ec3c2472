#pragma once

#include "screen.h"

#include <memory>
#include <optional>

namespace bench {

// The robot's eyes and hand under KWin. A look is a screenshot of the
// disc's centre (org.kde.KWin.ScreenShot2, which waits for KWin's next
// frame, so looks come a frame apart): KWin reports no frame's moment, and
// the robot places a change halfway between two looks, up to half a frame
// before the frame that showed it. Presses go through KWin's fake input.
class KWinScreen : public Screen {
public:
    KWinScreen();
    ~KWinScreen() override;
    KWinScreen(const KWinScreen &) = delete;
    KWinScreen &operator=(const KWinScreen &) = delete;

    void Aim(const Rect &window) override;
    void Refresh() override {}
    Look Current() override;
    std::optional<Look> Next(double deadline) override;
    void Wait(double until) override;
    // KWin took the press halfway between sending it and its reply to a
    // request sent right after it.
    double Click(int button, double *spread) override;
    // A look spans a screenshot, about a frame.
    double Tolerance() const override;

    // Whether the area shows anything but black (one screenshot).
    bool AnyNonBlack(const Rect &area);

private:
    struct Input;
    std::unique_ptr<Input> input;
    int centreX = 0, centreY = 0;
};

} // namespace bench
