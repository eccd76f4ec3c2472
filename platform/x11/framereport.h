#pragma once

#include <cstdint>
#include <optional>

namespace zappomat {

// A moment as the window manager's frame reports carry it: the X server's
// millisecond time (32 bits, wrapping) times 1000, plus the microseconds
// within that millisecond. Where the server keeps CLOCK_MONOTONIC (Xorg,
// Xvfb and Xwayland on Linux), its milliseconds are the tick count.
using ServerMicros = std::uint64_t;

// The milliseconds of such a moment, as a tick count.
std::uint32_t TicksOf(ServerMicros moment);

// What the window manager reported about one frame of ours, the one it
// knows by `serial` (the frame counter's even value at the frame's end):
// _NET_WM_FRAME_DRAWN's frame time once the frame is composited, then
// _NET_WM_FRAME_TIMINGS' presentation offset once it is on the screen.
// Reports of other frames change nothing; a repeated one neither. Readings
// are tick counts.
class FrameReport {
public:
    explicit FrameReport(std::uint64_t serial) : serial(serial) {}

    // `time` is the frame time, `seen` the reading as the message was first seen.
    void Drawn(std::uint64_t frame, ServerMicros time, std::uint32_t seen);
    // `offset` is the presentation's, microseconds after the frame time, and
    // `interval` the display's refresh in microseconds; 0 is unknown for either.
    void Timings(std::uint64_t frame, std::int32_t offset, std::uint32_t interval = 0);

    bool HasDrawn() const { return frameTime.has_value(); }
    bool Complete() const { return frameTime && timingsCame; }

    // The moment the frame reached the screen: the frame time, plus the
    // presentation offset where it is known, if that lies within the wait's
    // span, from the reading as the repaint began to the reading as the
    // wait ended; a moment outside it is on another clock, and the report's
    // arrival stands. Without a report, `serverHad` (the reading once the
    // server had the repaint) marks it.
    std::uint32_t Onset(std::uint32_t began, std::uint32_t ended, std::uint32_t serverHad) const;
    // That moment to the microsecond, where it is the report's.
    std::optional<ServerMicros> Shown(std::uint32_t began, std::uint32_t ended) const;
    std::uint32_t Refresh() const { return refresh; }

private:
    std::uint64_t serial;
    std::optional<ServerMicros> frameTime;
    std::uint32_t arrival = 0;
    bool timingsCame = false;
    std::int32_t presentationOffset = 0;
    std::uint32_t refresh = 0;
};

} // namespace zappomat
