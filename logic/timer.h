#pragma once

namespace zappomat {

// A repeating millisecond timer.
// Period 0 stops it; writing a non-zero period restarts the countdown from
// the moment of writing. An inactive timer never ticks; switching it on
// restarts the countdown with the current period.
class Timer {
public:
    virtual ~Timer() = default;

    virtual void SetPeriod(int milliseconds) = 0;
    virtual void SetActive(bool active) = 0;
};

} // namespace zappomat
