/*
 * Reads clocks as whole nanoseconds and estimates how far another clock is ahead of
 * CLOCK_MONOTONIC.
 */
#include "rig.h"

#include <limits>

namespace rig {

std::int64_t Nanoseconds(const timespec &t)
{
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::int64_t Nanoseconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return Nanoseconds(t);
}

std::int64_t AheadOfMonotonic(clockid_t clock)
{
    if (clock == CLOCK_MONOTONIC)
        return 0;
    std::int64_t best = std::numeric_limits<std::int64_t>::max(), ahead = 0;
    for (int i = 0; i < 5; ++i) {
        const std::int64_t before = Nanoseconds(CLOCK_MONOTONIC);
        const std::int64_t other = Nanoseconds(clock);
        const std::int64_t after = Nanoseconds(CLOCK_MONOTONIC);
        // The tightest bracket leaves the least room for error: before 100, other 605 and after
        // 110 give 605 - 105 = 500 ahead.
        if (after - before < best) {
            best = after - before;
            ahead = other - (before + (after - before) / 2);
        }
    }
    return ahead;
}

} // namespace rig
