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

// The tick count is the monotonic clock's milliseconds, low 32 bits.
void PreciseTimer::Apply(std::optional<std::uint32_t> origin)
{
    itimerspec timing{};
    int flags = 0;
    if (Running()) {
        timing.it_interval.tv_sec = Period() / 1000;
        timing.it_interval.tv_nsec = static_cast<long>(Period() % 1000) * 1000000L;
        timing.it_value = timing.it_interval;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const auto nowMs = static_cast<std::uint64_t>(now.tv_sec) * 1000u
                           + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
        if (const auto expiry = ExpiryFrom(nowMs, origin, Period())) {
            timing.it_value.tv_sec = static_cast<time_t>(*expiry / 1000u);
            timing.it_value.tv_nsec = static_cast<long>(*expiry % 1000u) * 1000000L;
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
    Tick();
}

} // namespace zappomat
