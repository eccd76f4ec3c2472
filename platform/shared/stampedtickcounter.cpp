/*
 * Lets an event's own stamp stand in for the next clock reading, with each reading returned
 * becoming the lower limit for the next stamp. MadeAt uses the same clock but changes neither the
 * pending stamp nor that limit.
 */
#include "stampedtickcounter.h"

#include "reportedmoment.h"

namespace zappomat {

std::uint32_t StampedReading(std::uint32_t stamp, std::uint32_t now,
                             std::optional<std::uint32_t> last)
{
    return WithinSpan(stamp, last.value_or(now - MaxStampAge), now) ? stamp : now;
}

std::optional<std::uint32_t> MadeByClear(std::uint32_t pressStamp, std::uint32_t clearStamp,
                                         std::uint32_t clearShown)
{
    if (WithinSpan(pressStamp, clearStamp - MaxStampAge, clearStamp))
        return clearShown;
    return std::nullopt;
}

std::optional<std::uint32_t> StampedTickCounter::MadeAt(std::uint32_t stamp)
{
    const std::uint32_t now = clock.timeGetTime();
    if (WithinSpan(stamp, now - MaxStampAge, now))
        return stamp;
    return std::nullopt;
}

std::uint32_t StampedTickCounter::timeGetTime()
{
    const std::uint32_t now = clock.timeGetTime();
    const std::uint32_t reading = stamp ? StampedReading(*stamp, now, last) : now;
    // Spent even when it was refused, so it cannot mark a later event.
    stamp.reset();
    last = reading;
    return reading;
}

} // namespace zappomat
