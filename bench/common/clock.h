#pragma once

#include <time.h>

namespace bench {

// CLOCK_MONOTONIC in milliseconds: the same clock the program's ticks come
// from, so the two can be compared directly.
inline double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Sleeps for a short, fixed while; the timer slack is set to 1 ns at start
// so this wakes close to on time.
inline void Nap(long microseconds)
{
    timespec t{0, microseconds * 1000};
    clock_nanosleep(CLOCK_MONOTONIC, 0, &t, nullptr);
}

// Sleeps until shortly before `until`, then spins to it, so an action
// starts within microseconds of its planned time.
inline void WaitUntil(double until)
{
    for (;;) {
        const double left = until - Now();
        if (left <= 0)
            return;
        if (left > 0.3)
            Nap(static_cast<long>((left - 0.2) * 1000));
    }
}

} // namespace bench
