#pragma once

#include "timer.h"
#include "timerthread.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zappomat {

// A Timer whose expiries the timer thread keeps, on the tick counter's
// clock, to the millisecond and without drift.
class ThreadTimer : public Timer {
public:
    explicit ThreadTimer(TimerThread &thread);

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

    TimerThread &thread;
    int slot;
    int period = 0;
    bool active = true;
};

} // namespace zappomat
