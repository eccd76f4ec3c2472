#include "precisetimer.h"

namespace zappomat {

PreciseTimer::PreciseTimer()
{
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] {
        if (OnTick)
            OnTick();
    });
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

// Every write restarts the countdown from now, or stops the timer.
void PreciseTimer::Apply()
{
    if (active && period > 0)
        timer.start(period);
    else
        timer.stop();
}

} // namespace zappomat
