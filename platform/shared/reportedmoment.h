#pragma once

#include <cstdint>

namespace zappomat {

// Whether the tick count `moment` lies in the span from `earliest` to
// `latest`, both readings of the tick counter, across its wrap. A moment
// that a display system or an input event reports is taken for one of
// this clock's only inside the span it can belong to: a disc's onset
// between the repaint's start and the wait's end, a press between the last
// reading and now. Outside it, it is not a moment on this clock, and the
// reading at the report's arrival stands instead.
inline bool WithinSpan(std::uint32_t moment, std::uint32_t earliest, std::uint32_t latest)
{
    // Unsigned differences: right across the counter's wrap.
    return moment - earliest <= latest - earliest;
}

} // namespace zappomat
