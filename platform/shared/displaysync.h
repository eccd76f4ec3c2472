#pragma once

#include <cstdint>
#include <optional>

namespace zappomat {

// Learns when a repaint of the window reached the screen. The surface
// calls BeforeRepaint, repaints synchronously, then WaitUntilShown, which
// returns once the repaint is on the screen or a short bound has passed.
class DisplaySync {
public:
    virtual ~DisplaySync() = default;

    virtual void BeforeRepaint() {}
    // The moment the display system reports the repaint was shown, as a
    // tick count (the tick counter's milliseconds, low 32 bits), where it
    // reports one on a clock checked against the tick counter's and within
    // the span of the wait (from BeforeRepaint to the return); otherwise
    // nothing, and the caller's own reading right after the return marks it.
    virtual std::optional<std::uint32_t> WaitUntilShown() = 0;
    // The next repaint is a disc's or its clear's, which come when the
    // screen has been still: how long it takes to show tells the
    // compositor's pace. A clear right after a press waits on the frame the
    // pointer made and tells nothing of it.
    virtual void NextRepaintIsTimed() {}
    // Sends the repaint on its way without waiting; WaitUntilShown, called
    // later, then waits for it.
    virtual void SendRepaint() {}
    // Where the display reports its frames: the moment, in microseconds of
    // the monotonic clock, at which to begin a repaint so that it is shown
    // on the frame nearest `after` microseconds past the last repaint
    // shown; nothing where that cannot be told or is past.
    virtual std::optional<std::int64_t> RepaintBeginFor(std::int64_t /*after*/) { return {}; }
    // Whether a press's input event time is to stand for its reading: only
    // where it is known to be on the tick counter's clock.
    virtual bool PressesCarryTheirTime() const { return true; }
    // Whether a press's input event time is on the tick counter's clock at
    // all, so that it tells when the press was made, against a disc's
    // moments, even where the reading measures the reaction better.
    virtual bool PressTimesOnTickClock() const { return PressesCarryTheirTime(); }
    // At most how many milliseconds after WaitUntilShown returns without a
    // moment the repaint may still be on its way to the screen.
    virtual unsigned ShownWithin() const { return 0; }
};

} // namespace zappomat
