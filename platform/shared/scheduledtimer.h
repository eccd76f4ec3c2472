#pragma once

#include "timer.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace zappomat {

// A Timer's period and switch, which every front end keeps alike; where
// the expiries come from is the subclass's.
class ScheduledTimer : public Timer {
public:
    void SetPeriod(int milliseconds) override
    {
        period = milliseconds;
        Apply(period > 0 && CountFrom ? CountFrom() : std::nullopt);
    }
    void SetActive(bool on) override
    {
        active = on;
        Apply(std::nullopt);
    }

    int Period() const { return period; }
    bool Active() const { return active; }

    std::function<void()> OnTick;
    // Where set, a period written counts from the tick count this gives,
    // when it gives one: a moment just past that the tick counter's last
    // reading marked, as a disc's reported onset.
    std::function<std::optional<std::uint32_t>()> CountFrom;

protected:
    // Restarts the countdown from now, or from `origin`, a tick count not
    // in the future; or stops the timer where it is off or has no period.
    // Either also drops an expiry not delivered yet.
    virtual void Apply(std::optional<std::uint32_t> origin) = 0;
    bool Running() const { return active && period > 0; }
    void Tick()
    {
        if (OnTick)
            OnTick();
    }

private:
    int period = 0;
    bool active = true;
};

// The expiry, in whole milliseconds of the clock whose low 32 bits the tick
// count `origin` is, of a period written at `nowMs` that counts from
// `origin`: on a whole millisecond as the tick counter reads it, so that a
// press read at origin + period - 1 is still in time. None where there is
// no origin or it lies more than a period back; the period then counts
// from now.
inline std::optional<std::uint64_t> ExpiryFrom(std::uint64_t nowMs,
                                               std::optional<std::uint32_t> origin, int period)
{
    if (!origin || period <= 0)
        return std::nullopt;
    // Unsigned: right across the tick count's wrap.
    const std::uint32_t age = static_cast<std::uint32_t>(nowMs) - *origin;
    if (age > static_cast<std::uint32_t>(period))
        return std::nullopt;
    return nowMs - age + static_cast<std::uint64_t>(period);
}

} // namespace zappomat
