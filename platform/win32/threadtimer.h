#pragma once

#include "scheduledtimer.h"
#include "timerthread.h"

#include <cstdint>
#include <optional>

namespace zappomat {

// A Timer whose expiries the timer thread keeps, on the tick counter's
// clock, to the millisecond and without drift.
class ThreadTimer : public ScheduledTimer {
public:
    explicit ThreadTimer(TimerThread &thread);

private:
    void Apply(std::optional<std::uint32_t> origin) override;

    TimerThread &thread;
    int slot;
};

} // namespace zappomat
