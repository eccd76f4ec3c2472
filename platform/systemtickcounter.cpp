#include "systemtickcounter.h"

#include <time.h>

namespace zappomat {

std::uint32_t timeGetTime()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole milliseconds, truncated; the cast keeps the low 32 bits.
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u
                    + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

} // namespace zappomat
