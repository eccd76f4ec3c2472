#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <functional>

namespace zappomat {

// A one-shot timer for a moment of the monotonic clock, to the microsecond,
// on a Linux timerfd watched by the event loop.
class MomentTimer {
public:
    MomentTimer();
    ~MomentTimer();
    MomentTimer(const MomentTimer &) = delete;
    MomentTimer &operator=(const MomentTimer &) = delete;

    // Replaces any moment set before.
    void StartAt(std::int64_t monotonicMicros);
    void Stop();

    std::function<void()> OnTick;

private:
    int fd;
    QSocketNotifier notifier;
};

} // namespace zappomat
