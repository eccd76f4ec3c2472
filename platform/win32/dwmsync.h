#pragma once

#include "displaysync.h"
#include "tickcounter.h"

#include <cstdint>
#include <optional>

namespace zappomat {

// The desktop compositor's word on when a repaint reached the screen.
// With composition on (always from Windows 8 on) DwmFlush waits for the
// frame that carries the repaint, and the compositor's timing report
// gives that frame's moment on the performance counter, which is the tick
// counter's own clock. Without composition (Windows 7's basic theme,
// Wine) the repaint goes to the screen once GDI's batch and the window
// system's copy of the window are flushed, and the reading right after
// stands for it.
class DwmSync : public DisplaySync {
public:
    explicit DwmSync(TickCounter &clock) : clock(clock) {}

    void BeforeRepaint() override { start = clock.timeGetTime(); }
    std::optional<std::uint32_t> WaitUntilShown() override;
    // A press's message time steps with the system's 15.6 ms tick: the
    // reading as it is handled is finer.
    bool PressesCarryTheirTime() const override { return false; }

private:
    TickCounter &clock;
    std::uint32_t start = 0;
};

} // namespace zappomat
