#include "frameplan.h"

#include <algorithm>

namespace zappomat {

namespace {

// Enough repaints to span a refresh's phases, few enough that a change of
// the compositor's pace soon shows.
constexpr std::size_t KeptLatencies = 8;

} // namespace

void FramePlan::Shown(std::int64_t began, std::int64_t shown, std::int64_t displayRefresh)
{
    lastShown = shown;
    if (displayRefresh != refresh)
        latencies.clear(); // another mode: what was learnt of the last one is no guide
    refresh = displayRefresh;
    const std::int64_t latency = shown - began;
    latencies.push_back(latency);
    // Latencies a refresh or more apart do not fit one frame deadline: the
    // compositor changed its pace (idle to repainting) or dropped a frame.
    // The newest tells the present pace.
    const auto spread = [this] {
        const auto [low, high] = std::minmax_element(latencies.begin(), latencies.end());
        return *high - *low;
    };
    while (latencies.size() > KeptLatencies || (refresh > 0 && spread() >= refresh))
        latencies.erase(latencies.begin());
}

void FramePlan::Unreported()
{
    lastShown.reset();
}

std::optional<std::int64_t> FramePlan::BeginFor(std::int64_t after, std::int64_t now) const
{
    if (!lastShown || refresh <= 0 || latencies.empty())
        return std::nullopt;
    const std::int64_t frames = (after + refresh / 2) / refresh;
    const std::int64_t frame = *lastShown + frames * refresh;
    // Any latency seen meets the frame; the median keeps clear of both
    // ends, and of a repaint that had to wait for a frame already under way
    // on a compositor that otherwise shows commits at once.
    std::vector<std::int64_t> sorted = latencies;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    const std::int64_t lead = sorted.size() % 2 != 0 ? sorted[middle]
                                                     : (sorted[middle - 1] + sorted[middle]) / 2;
    // Late for the median, but not for the smallest: at once.
    if (frame - sorted.front() < now)
        return std::nullopt;
    return std::max(frame - lead, now);
}

} // namespace zappomat
