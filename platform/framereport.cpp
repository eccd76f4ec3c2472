/*
 * Keeps the server's reports on one frame and turns them into the moment a repaint was shown, on a
 * microsecond clock that wraps with the 32-bit tick count. Drawn and Timings each keep the first
 * report for the current serial, in either order, and Onset combines them.
 */
#include "framereport.h"

#include "systemtickcounter.h"

#include <time.h>

namespace zappomat {

namespace {

// The moments wrap with the server's 32-bit millisecond time.
constexpr ServerMicros Wrap = (ServerMicros{1} << 32u) * 1000u;

// The distance forward from `from`, across the wrap if need be: from Wrap - 1000 to 2000 it is
// 3000.
ServerMicros Since(ServerMicros moment, ServerMicros from)
{
    return (moment + Wrap - from % Wrap) % Wrap;
}

} // namespace

ServerMicros ServerMicrosOf(const timespec &reading)
{
    const auto micros = static_cast<std::uint64_t>(reading.tv_nsec) / 1000u % 1000u;
    return ServerMicros{TickCount(reading)} * 1000u + micros;
}

ServerMicros ServerMicrosNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return ServerMicrosOf(now);
}

std::uint32_t TicksOf(ServerMicros moment)
{
    return static_cast<std::uint32_t>(moment % Wrap / 1000u);
}

bool WithinSpan(ServerMicros moment, ServerMicros from, ServerMicros to)
{
    return Since(moment, from) <= Since(to, from);
}

void FrameReport::Drawn(std::uint64_t frame, ServerMicros time, ServerMicros seen)
{
    if (frame != serial || frameTime)
        return;
    frameTime = time;
    arrival = seen;
}

void FrameReport::Timings(std::uint64_t frame, std::int32_t offset)
{
    if (frame != serial || timingsCame)
        return;
    timingsCame = true;
    presentationOffset = offset;
}

ServerMicros FrameReport::Onset(ServerMicros repaintBegan, ServerMicros waitEnded,
                                ServerMicros serverHad) const
{
    if (!frameTime)
        return serverHad;
    // Adding Wrap keeps the sum positive when a negative offset meets a time just after the wrap.
    const auto shifted = static_cast<std::int64_t>(*frameTime % Wrap + Wrap) + presentationOffset;
    const ServerMicros shown = static_cast<ServerMicros>(shifted) % Wrap;
    // A moment outside the wait is not taken; the report's arrival stands in for it.
    return WithinSpan(shown, repaintBegan, waitEnded) ? shown : arrival;
}

} // namespace zappomat
