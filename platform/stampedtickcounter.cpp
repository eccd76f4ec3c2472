/*
 * Returns an event's stamp as the next reading, held between the previous reading and the present.
 */
#include "stampedtickcounter.h"

namespace zappomat {

std::uint32_t StampedReading(std::uint32_t stamp, std::uint32_t now,
                             std::optional<std::uint32_t> last)
{
    // Unsigned differences: right across the counter's wrap.
    if (now - stamp > MaxStampAge)
        return now;
    // With now 5000 and last 4900, a stamp of 4800 gives 4900: readings don't step back.
    if (last && now - *last <= MaxStampAge && now - stamp > now - *last)
        return *last;
    return stamp;
}

std::uint32_t StampedTickCounter::timeGetTime()
{
    const std::uint32_t now = clock.timeGetTime();
    const std::uint32_t reading = stamp ? StampedReading(*stamp, now, last) : now;
    stamp.reset();
    last = reading;
    return reading;
}

} // namespace zappomat
