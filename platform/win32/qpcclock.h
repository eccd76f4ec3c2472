#pragma once

#include "tickcounter.h"

#include <cstdint>

namespace zappomat {

// The performance counter, the clock that the desktop compositor's frame
// times and the timer thread's schedule are kept on.
struct Qpc {
    static std::int64_t Now();
    static std::int64_t Frequency();
    // Whole milliseconds since the counter's start.
    static std::uint64_t Milliseconds(std::int64_t counts);
    // The first count at which Milliseconds reads `ms`.
    static std::int64_t CountsAt(std::uint64_t ms);
};

// Whole milliseconds of the performance counter, wrapping at 2^32 as
// timeGetTime does. Exact and cheap, with no timer resolution to raise, and
// on the same clock as the compositor's reports, so a frame's time needs no
// mapping from one clock to another.
class QpcTickCounter : public TickCounter {
public:
    std::uint32_t timeGetTime() override
    {
        return static_cast<std::uint32_t>(Qpc::Milliseconds(Qpc::Now()));
    }
};

} // namespace zappomat
