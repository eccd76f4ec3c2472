#pragma once

#include "timer.h"

#include <QSocketNotifier>

#include <cstdint>
#include <functional>
#include <optional>

namespace zappomat {

// A Timer on a Linux timerfd, watched by the event loop. Qt's own timers
// wake through the loop's poll timeout, which Qt rounds up to whole
// milliseconds and the kernel lets run late by 0.1 % of its length (4 ms
// on a 4.2 s delay); a timerfd expires on time.
class PreciseTimer : public Timer {
public:
    PreciseTimer();
    ~PreciseTimer() override;
    PreciseTimer(const PreciseTimer &) = delete;
    PreciseTimer &operator=(const PreciseTimer &) = delete;

    void SetPeriod(int milliseconds) override;
    void SetActive(bool on) override;

    int Period() const { return period; }
    bool Active() const { return active; }

    std::function<void()> OnTick;
    // Where set, a period written counts from the tick count this gives,
    // when it gives one: a moment just past that the tick counter's last
    // reading marked, as a disc's reported onset.
    std::function<std::optional<std::uint32_t>()> CountFrom;

private:
    void Apply(std::optional<std::uint32_t> origin);
    void Expired();

    int fd;
    QSocketNotifier notifier;
    int period = 0;
    bool active = true;
};

} // namespace zappomat
