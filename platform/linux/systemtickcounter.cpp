/*
 * Reads CLOCK_MONOTONIC and converts a reading to wrapping 32-bit milliseconds or to 64-bit
 * microseconds that do not wrap with them.
 */
#include "systemtickcounter.h"

#include <time.h>

namespace zappomat {

std::uint32_t TickCount(const timespec &reading)
{
    // Widened before multiplying, so that only the final cast drops bits: 4294967 s and 296 ms
    // give 0.
    const auto ms = static_cast<std::uint64_t>(reading.tv_sec) * 1000u
                    + static_cast<std::uint64_t>(reading.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

std::uint32_t timeGetTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return TickCount(now);
}

std::int64_t MonotonicMicros(const timespec &reading)
{
    return static_cast<std::int64_t>(reading.tv_sec) * 1000000 + reading.tv_nsec / 1000;
}

std::int64_t MonotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return MonotonicMicros(now);
}

} // namespace zappomat
