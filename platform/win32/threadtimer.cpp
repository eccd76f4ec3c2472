#include "threadtimer.h"

#include "qpcclock.h"

namespace zappomat {

ThreadTimer::ThreadTimer(TimerThread &thread)
    : thread(thread), slot(thread.Add([this] {
          if (OnTick)
              OnTick();
      }))
{
}

void ThreadTimer::SetPeriod(int milliseconds)
{
    period = milliseconds;
    Apply(period > 0 && CountFrom ? CountFrom() : std::nullopt);
}

void ThreadTimer::SetActive(bool on)
{
    active = on;
    Apply(std::nullopt);
}

// Every write restarts the countdown from now, or from `origin`, a tick
// count not in the future; or it stops the timer.
void ThreadTimer::Apply(std::optional<std::uint32_t> origin)
{
    if (!active || period <= 0) {
        thread.Schedule(slot, std::nullopt, 0);
        return;
    }
    const std::int64_t now = Qpc::Now();
    const std::int64_t length = Qpc::CountsAt(static_cast<std::uint64_t>(period));
    const std::uint64_t nowMs = Qpc::Milliseconds(now);
    // Unsigned: right across the tick count's wrap.
    const std::uint32_t age = origin ? static_cast<std::uint32_t>(nowMs) - *origin : 0;
    if (origin && age <= static_cast<std::uint32_t>(period)) {
        // The expiry on a whole millisecond, as the tick counter reads it:
        // a press read at origin + period - 1 is still in time.
        const std::uint64_t expiry = nowMs - age + static_cast<std::uint64_t>(period);
        thread.Schedule(slot, Qpc::CountsAt(expiry), length);
        return;
    }
    thread.Schedule(slot, now + length, length);
}

} // namespace zappomat
