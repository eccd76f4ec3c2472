#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace zappomat {

// When to begin a repaint so that it is shown on a chosen frame, learnt
// from what the display reported of the repaints before it. Moments are
// microseconds of the monotonic clock.
//
// A compositor shows a commit on the first frame whose deadline it met;
// frames follow each other at the refresh. Each repaint's latency, from
// its start to the frame that showed it, is then at least the deadline's
// lead on its frame and less than that plus a refresh; a repaint begun
// between the smallest and the largest latency seen before a frame is
// shown on that frame. An idle compositor that shows a commit at once
// fits too: its latencies are alike but for those that waited on a frame
// under way, and the median of them leads the frame.
class FramePlan {
public:
    // A repaint begun at `began` was shown at `shown`; `refresh` is the
    // display's, 0 where unknown.
    void Shown(std::int64_t began, std::int64_t shown, std::int64_t refresh);
    // A repaint whose showing went unreported: the frame it took is unknown.
    void Unreported();

    // The moment to begin a repaint so that it is shown on the frame nearest
    // `after` past the last shown one, at `now` or later; nothing where the
    // refresh, the last frame or the latency is unknown, or it is too late.
    std::optional<std::int64_t> BeginFor(std::int64_t after, std::int64_t now) const;

private:
    std::optional<std::int64_t> lastShown;
    std::int64_t refresh = 0;
    // The latest latencies, oldest first, all within one refresh of each other.
    std::vector<std::int64_t> latencies;
};

} // namespace zappomat
