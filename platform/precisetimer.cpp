#include "precisetimer.h"

#include <cstdint>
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
    Apply();
}

void PreciseTimer::SetActive(bool on)
{
    active = on;
    Apply();
}

// Every write restarts the countdown from now, or stops the timer; either
// also drops an expiry that the event loop has not delivered yet.
void PreciseTimer::Apply()
{
    itimerspec timing{};
    if (active && period > 0) {
        timing.it_value.tv_sec = period / 1000;
        timing.it_value.tv_nsec = static_cast<long>(period % 1000) * 1000000L;
        timing.it_interval = timing.it_value;
    }
    timerfd_settime(fd, 0, &timing, nullptr);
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
