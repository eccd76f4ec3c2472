#pragma once

#include "scheduledtimer.h"

#include <QSocketNotifier>

#include <cstdint>
#include <optional>

namespace zappomat {

// A Timer on a Linux timerfd, watched by the event loop. Qt's own timers
// wake through the loop's poll timeout, which Qt rounds up to whole
// milliseconds and the kernel lets run late by 0.1 % of its length (4 ms
// on a 4.2 s delay); a timerfd expires on time.
class PreciseTimer : public ScheduledTimer {
public:
    PreciseTimer();
    ~PreciseTimer() override;
    PreciseTimer(const PreciseTimer &) = delete;
    PreciseTimer &operator=(const PreciseTimer &) = delete;

private:
    void Apply(std::optional<std::uint32_t> origin) override;
    void Expired();

    int fd;
    QSocketNotifier notifier;
};

} // namespace zappomat
