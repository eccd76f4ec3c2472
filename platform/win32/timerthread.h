#pragma once

#include "win32.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zappomat {

// Keeps the timers' schedules on the performance counter and wakes a
// high-resolution waitable timer for the next expiry, on a thread of its
// own that posts each tick to the window as TickMessage. Windows runs
// modal loops of its own (a message box, moving or sizing the window, the
// system menu), and a loop of ours waiting on the timer handles would stand
// still in all of them; a posted message reaches the window from any loop,
// ahead of input and paints.
class TimerThread {
public:
    static constexpr UINT TickMessage = WM_APP + 1;

    TimerThread();
    ~TimerThread();
    TimerThread(const TimerThread &) = delete;
    TimerThread &operator=(const TimerThread &) = delete;

    // A slot for one timer's schedule; `tick` runs on the window's thread.
    int Add(std::function<void()> tick);
    // Where the ticks go; none are posted before.
    void PostTo(HWND target);
    // The slot's next expiry and then every `period` counts after it, or
    // none. Drops a tick of the slot's earlier schedule that the window
    // has not handled yet.
    void Schedule(int slot, std::optional<std::int64_t> due, std::int64_t period);
    // The window's handling of TickMessage.
    void Deliver(WPARAM slot, LPARAM generation);

private:
    struct Slot {
        std::function<void()> tick;
        std::optional<std::int64_t> due;
        std::int64_t period = 0;
        LPARAM generation = 0;
        // Posted and not yet handled: expiries that pile up while the
        // window is busy make one tick.
        bool posted = false;
    };

    static DWORD WINAPI Run(void *self);
    void Loop();
    std::optional<std::int64_t> PostExpired(std::int64_t now);

    std::vector<Slot> slots;
    SRWLOCK lock = SRWLOCK_INIT;
    HWND window = nullptr;
    bool stopping = false;
    HANDLE wake;
    HANDLE timer;
    HANDLE thread = nullptr;
};

} // namespace zappomat
