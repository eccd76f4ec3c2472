/*
 * Carries a moment from one clock to the monotonic one: MonotonicOffset measures the distance
 * between them and Shifted adds it to a reading. Both work in whole 64-bit nanoseconds.
 */
#include "clockmapping.h"

#include <limits>

namespace zappomat {

namespace {

constexpr std::int64_t NanosecondsPerSecond = 1000000000;

std::int64_t Nanoseconds(const timespec &t)
{
    return static_cast<std::int64_t>(t.tv_sec) * NanosecondsPerSecond + t.tv_nsec;
}

// Three readings: the first may pay for a cold cache or a preemption.
constexpr int Samples = 3;

} // namespace

std::optional<std::int64_t> MonotonicOffset(clockid_t clock)
{
    if (clock == CLOCK_MONOTONIC)
        return 0;
    std::int64_t tightest = std::numeric_limits<std::int64_t>::max();
    std::optional<std::int64_t> offset;
    for (int i = 0; i < Samples; ++i) {
        timespec before{}, other{}, after{};
        clock_gettime(CLOCK_MONOTONIC, &before);
        if (clock_gettime(clock, &other) != 0)
            return std::nullopt;
        clock_gettime(CLOCK_MONOTONIC, &after);
        const std::int64_t width = Nanoseconds(after) - Nanoseconds(before);
        if (width < tightest) {
            tightest = width;
            // The other reading is taken to fall midway, which is off by at most half the width:
            // before 100, after 110 and other 40 give 65.
            offset = Nanoseconds(before) + width / 2 - Nanoseconds(other);
        }
    }
    return offset;
}

timespec Shifted(const timespec &when, std::int64_t offset)
{
    const std::int64_t ns = Nanoseconds(when) + offset;
    timespec shifted{};
    // 1.9 s plus 0.2 s carries into 2 s and 100000000 ns; a negative sum would leave tv_nsec
    // negative.
    shifted.tv_sec = static_cast<time_t>(ns / NanosecondsPerSecond);
    shifted.tv_nsec = static_cast<long>(ns % NanosecondsPerSecond);
    return shifted;
}

} // namespace zappomat
