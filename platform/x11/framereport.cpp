/*
 * Collects the window manager's two answers about one frame and picks from them the tick count at
 * which it was shown, falling back on the message's arrival or the server's reading.
 */
#include "framereport.h"

#include "reportedmoment.h"

namespace zappomat {

namespace {

// The moments wrap with the server's 32-bit millisecond time.
constexpr ServerMicros Wrap = (ServerMicros{1} << 32u) * 1000u;

} // namespace

std::uint32_t TicksOf(ServerMicros moment)
{
    // Wrap is a multiple of 1000, so the quotient fits 32 bits: 5999 gives 5.
    return static_cast<std::uint32_t>(moment % Wrap / 1000u);
}

void FrameReport::Drawn(std::uint64_t frame, ServerMicros time, std::uint32_t seen)
{
    if (frame != serial || frameTime)
        return;
    frameTime = time;
    arrival = seen;
}

void FrameReport::Timings(std::uint64_t frame, std::int32_t offset, std::uint32_t interval)
{
    if (frame != serial || timingsCame)
        return;
    timingsCame = true;
    presentationOffset = offset;
    refresh = interval;
}

std::optional<ServerMicros> FrameReport::Shown(std::uint32_t began, std::uint32_t ended) const
{
    if (!frameTime)
        return std::nullopt;
    // The added Wrap keeps the sum positive when a negative offset meets a time just past the
    // wrap: 1000 with offset -3000 ends as Wrap - 2000.
    const auto shifted = static_cast<std::int64_t>(*frameTime % Wrap + Wrap) + presentationOffset;
    const auto shown = static_cast<ServerMicros>(shifted) % Wrap;
    if (!WithinSpan(TicksOf(shown), began, ended))
        return std::nullopt;
    return shown;
}

std::uint32_t FrameReport::Onset(std::uint32_t began, std::uint32_t ended,
                                 std::uint32_t serverHad) const
{
    if (!frameTime)
        return serverHad;
    const std::optional<ServerMicros> shown = Shown(began, ended);
    return shown ? TicksOf(*shown) : arrival;
}

} // namespace zappomat
