#include "precisetimer.h"

#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace zappomat {

PreciseTimer::PreciseTimer()
    : fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      notifier(fd, QSocketNotifier::Read)
{
    QObject::connect(&notifier, &QSocketNotifier::activated, [this] { Expired(); });
}

PreciseTimer::~PreciseTimer()
{
    notifier.setEnabled(false);
    close(fd);
}

void PreciseTimer::SetPeriod(int milliseconds)
{
    period = milliseconds;
    Apply(period > 0 && CountFrom ? CountFrom() : std::nullopt);
}

void PreciseTimer::SetActive(bool on)
{
    active = on;
    Apply(std::nullopt);
}

// Every write restarts the countdown from now, or from `origin`, a tick
// count of the monotonic clock (its milliseconds' low 32 bits) not in the
// future; or it stops the timer. Either also drops an expiry that the
// event loop has not delivered yet.
void PreciseTimer::Apply(std::optional<std::uint32_t> origin)
{
    itimerspec timing{};
    int flags = 0;
    if (active && period > 0) {
        timing.it_interval.tv_sec = period / 1000;
        timing.it_interval.tv_nsec = static_cast<long>(period % 1000) * 1000000L;
        timing.it_value = timing.it_interval;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const auto nowMs = static_cast<std::uint64_t>(now.tv_sec) * 1000u
                           + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
        // Unsigned: right across the tick count's wrap.
        const std::uint32_t age = origin ? static_cast<std::uint32_t>(nowMs) - *origin : 0;
        if (origin && age <= static_cast<std::uint32_t>(period)) {
            // The expiry on a whole millisecond, as the tick counter reads
            // it: a press read at origin + period - 1 is still in time.
            const std::uint64_t expiry = nowMs - age + static_cast<std::uint64_t>(period);
            timing.it_value.tv_sec = static_cast<time_t>(expiry / 1000u);
            timing.it_value.tv_nsec = static_cast<long>(expiry % 1000u) * 1000000L;
            flags = TFD_TIMER_ABSTIME;
        }
    }
    timerfd_settime(fd, flags, &timing, nullptr);
}

// Expiries that piled up while the loop was busy make one tick, as with
// Qt's timers.
void PreciseTimer::Expired()
{
    std::uint64_t expiries = 0;
    if (read(fd, &expiries, sizeof expiries) != static_cast<ssize_t>(sizeof expiries))
        return; // restarted or stopped since it became readable
    if (OnTick)
        OnTick();
}

} // namespace zappomat
