#pragma once

#include "tickcounter.h"

#include <cstdint>
#include <optional>

namespace zappomat {

// How far back a stamp may lie before the first reading and still be
// taken for a moment on the tick counter's clock: more than a busy main
// thread holds an event up.
inline constexpr std::uint32_t MaxStampAge = 1000;

// The reading for an event stamped `stamp`, read at `now` after an
// earlier reading `last`: the stamp, where it lies between `last` (or,
// before any reading, MaxStampAge before `now`) and `now`; else `now`. A
// stamp outside that span is no moment on this clock, or one that the
// readings have passed already, and its arrival marks it instead.
std::uint32_t StampedReading(std::uint32_t stamp, std::uint32_t now,
                             std::optional<std::uint32_t> last);

// A press stamped on a coarse clock only (Windows' message time steps with
// the system's 15.6 ms tick), against the same clock read right after a
// clear was shown at `clearShown` on the tick counter's clock: stamped no
// later, the press was made by then, perhaps on the disc still shown, and
// is taken as made at `clearShown`. A later stamp, or one more than
// MaxStampAge earlier (no press waits that long), tells nothing.
std::optional<std::uint32_t> MadeByClear(std::uint32_t pressStamp, std::uint32_t clearStamp,
                                         std::uint32_t clearShown);

// The tick counter as the window's handlers read it. An event that
// carries its own moment (a press's input event time, a frame's
// presentation time) stamps the counter, and the next reading is that
// moment: the way from the display server through Qt's queue to the
// handler then adds nothing to a time.
class StampedTickCounter : public TickCounter {
public:
    explicit StampedTickCounter(TickCounter &clock) : clock(clock) {}

    std::uint32_t timeGetTime() override;

    // An event's stamp as the moment it was made, without a reading: where
    // it lies within MaxStampAge before now, since a later reading may have
    // passed it while the event waited in the queues.
    std::optional<std::uint32_t> MadeAt(std::uint32_t stamp);

    // Only the next reading is the stamp's.
    void Stamp(std::uint32_t ticks) { stamp = ticks; }
    void Unstamp() { stamp.reset(); }

private:
    TickCounter &clock;
    std::optional<std::uint32_t> stamp;
    std::optional<std::uint32_t> last;
};

} // namespace zappomat
