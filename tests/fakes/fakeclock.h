#pragma once

#include "tickcounter.h"
#include "timer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace zappomat::testing {

class FakeTimer;

// Virtual time. Advance() moves it forward and fires every due timer in
// the order of its due time, so a whole test runs with no event loop.
class FakeClock : public TickCounter {
public:
    explicit FakeClock(std::uint32_t start = 100000) : start(start) {}

    std::uint32_t timeGetTime() override { return static_cast<std::uint32_t>(start + elapsed); }

    // Safe to call from a tick or an open message: time only moves forward.
    void Advance(std::int64_t ms);
    // Moves on one millisecond at a time until `done` holds; false if it
    // did not within `limit` ms.
    bool AdvanceUntil(const std::function<bool()> &done, std::int64_t limit = 10000);

    std::int64_t Elapsed() const { return elapsed; }

private:
    friend class FakeTimer;
    std::uint32_t start;
    std::int64_t elapsed = 0;
    std::vector<FakeTimer *> timers;
};

// A Timer with the real one's rules on the fake clock.
class FakeTimer : public Timer {
public:
    explicit FakeTimer(FakeClock &clock) : clock(clock) { clock.timers.push_back(this); }

    void SetPeriod(int milliseconds) override
    {
        period = milliseconds;
        Restart();
    }
    void SetActive(bool on) override
    {
        active = on;
        Restart();
    }

    int Period() const { return period; }
    bool Active() const { return active; }
    bool Running() const { return active && period > 0; }
    std::int64_t Due() const { return due; }

    std::function<void()> OnTick;
    int Ticks = 0;

private:
    friend class FakeClock;
    void Restart() { due = clock.elapsed + period; }

    FakeClock &clock;
    int period = 0;
    bool active = true;
    std::int64_t due = 0;
};

inline void FakeClock::Advance(std::int64_t ms)
{
    const std::int64_t target = elapsed + ms;
    for (;;) {
        FakeTimer *next = nullptr;
        for (FakeTimer *t : timers) {
            if (t->Running() && t->due <= target && (!next || t->due < next->due))
                next = t;
        }
        if (!next)
            break;
        elapsed = std::max(elapsed, next->due);
        next->due += next->period;
        ++next->Ticks;
        if (next->OnTick)
            next->OnTick();
    }
    elapsed = std::max(elapsed, target);
}

inline bool FakeClock::AdvanceUntil(const std::function<bool()> &done, std::int64_t limit)
{
    for (std::int64_t i = 0; i < limit; ++i) {
        if (done())
            return true;
        Advance(1);
    }
    return done();
}

} // namespace zappomat::testing
