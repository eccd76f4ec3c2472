#pragma once

#include "timer.h"

#include <QTimer>

#include <functional>

namespace zappomat {

// A Timer on Qt's precise timers: the coarse default may fire 5 % late.
class PreciseTimer : public Timer {
public:
    PreciseTimer();

    void SetPeriod(int milliseconds) override;
    void SetActive(bool active) override;

    int Period() const { return period; }
    bool Active() const { return active; }

    std::function<void()> OnTick;

private:
    void Apply();

    QTimer timer;
    int period = 0;
    bool active = true;
};

} // namespace zappomat
