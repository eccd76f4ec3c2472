#pragma once

#include "tickcounter.h"

#include <cstdint>
#include <ctime>

namespace zappomat {

// A clock reading as the tick count: whole milliseconds, truncated, kept to
// the low 32 bits, so the count wraps to 0 after 2^32 ms (49.7 days).
std::uint32_t TickCount(const timespec &reading);

// Milliseconds of the monotonic clock, as an unsigned count that wraps at 2^32.
std::uint32_t timeGetTime();

// Microseconds of the monotonic clock.
std::int64_t MonotonicMicros(const timespec &reading);
std::int64_t MonotonicMicros();

class SystemTickCounter : public TickCounter {
public:
    std::uint32_t timeGetTime() override { return zappomat::timeGetTime(); }
};

} // namespace zappomat
