/*
 * Turns a timer's period and origin into a due count and a repeat length for its slot on the timer
 * thread.
 */
#include "threadtimer.h"

#include "qpcclock.h"

namespace zappomat {

ThreadTimer::ThreadTimer(TimerThread &thread) : thread(thread), slot(thread.Add([this] { Tick(); }))
{}

// The tick count is the performance counter's milliseconds, low 32 bits.
void ThreadTimer::Apply(std::optional<std::uint32_t> origin)
{
    if (!Running()) {
        thread.Schedule(slot, std::nullopt, 0);
        return;
    }
    const std::int64_t now = Qpc::Now();
    const std::int64_t length = Qpc::CountsAt(static_cast<std::uint64_t>(Period()));
    // Without an expiry from the origin, the first tick comes one full period from now.
    if (const auto expiry = ExpiryFrom(Qpc::Milliseconds(now), origin, Period()))
        thread.Schedule(slot, Qpc::CountsAt(*expiry), length);
    else
        thread.Schedule(slot, now + length, length);
}

} // namespace zappomat
