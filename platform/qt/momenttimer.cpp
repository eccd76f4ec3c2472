/*
 * Arms a timerfd for an absolute CLOCK_MONOTONIC moment and calls OnTick from the event loop when
 * it expires. The interval stays zero, so each StartAt gives at most one tick.
 */
#include "momenttimer.h"

#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace zappomat {

MomentTimer::MomentTimer()
    : fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)),
      notifier(fd, QSocketNotifier::Read)
{
    QObject::connect(&notifier, &QSocketNotifier::activated, [this] {
        std::uint64_t expiries = 0;
        // Reading takes the expiry off the descriptor, which would otherwise stay readable and
        // wake the loop again.
        if (read(fd, &expiries, sizeof expiries) != static_cast<ssize_t>(sizeof expiries))
            return; // stopped or set anew since it became readable
        if (OnTick)
            OnTick();
    });
}

MomentTimer::~MomentTimer()
{
    // The notifier must let go of the descriptor before it is closed.
    notifier.setEnabled(false);
    close(fd);
}

void MomentTimer::StartAt(std::int64_t monotonicMicros)
{
    itimerspec timing{};
    timing.it_value.tv_sec = static_cast<time_t>(monotonicMicros / 1000000);
    timing.it_value.tv_nsec = static_cast<long>(monotonicMicros % 1000000) * 1000L;
    if (timing.it_value.tv_sec == 0 && timing.it_value.tv_nsec == 0)
        timing.it_value.tv_nsec = 1; // zero would stop it
    // A moment already past expires at once.
    timerfd_settime(fd, TFD_TIMER_ABSTIME, &timing, nullptr);
}

void MomentTimer::Stop()
{
    const itimerspec none{};
    timerfd_settime(fd, 0, &none, nullptr);
}

} // namespace zappomat
