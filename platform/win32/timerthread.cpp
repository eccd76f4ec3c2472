#include "timerthread.h"

#include "qpcclock.h"

#include <limits>
#include <mmsystem.h>

namespace zappomat {

namespace {

// Windows 10 1803 and later; the SDK's headers here predate the name.
constexpr DWORD HighResolutionFlag = 0x00000002;

// Before Windows 10 1803 the flag is refused. A plain waitable timer then
// wakes on the system's timer interrupt, which timeBeginPeriod(1) makes
// fire every millisecond, for as long as the program runs.
HANDLE CreatePreciseTimer()
{
    if (HANDLE t = CreateWaitableTimerExW(nullptr, nullptr, HighResolutionFlag, TIMER_ALL_ACCESS))
        return t;
    timeBeginPeriod(1);
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

// How long before an expiry the thread stops sleeping and watches the
// counter instead: a waitable timer wakes up to a millisecond late (a
// high-resolution one under Wine, measured 0.8 ms at the median and 3 ms
// at most on a busy machine; a plain one under timeBeginPeriod(1) by its
// tick), which the foreperiods and the 500 ms window should not carry.
constexpr std::int64_t LeadMilliseconds = 2;

// A relative due time in 100 ns units, rounded up so it never wakes early.
LARGE_INTEGER RelativeDue(std::int64_t counts)
{
    const std::int64_t f = Qpc::Frequency();
    LARGE_INTEGER due{};
    due.QuadPart = -((counts / f) * 10000000 + ((counts % f) * 10000000 + f - 1) / f);
    return due;
}

class Exclusive {
public:
    explicit Exclusive(SRWLOCK &lock) : lock(lock) { AcquireSRWLockExclusive(&lock); }
    ~Exclusive() { ReleaseSRWLockExclusive(&lock); }
    Exclusive(const Exclusive &) = delete;
    Exclusive &operator=(const Exclusive &) = delete;

private:
    SRWLOCK &lock;
};

} // namespace

TimerThread::TimerThread()
    : wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)), timer(CreatePreciseTimer())
{
    slots.reserve(4);
}

TimerThread::~TimerThread()
{
    {
        const Exclusive held(lock);
        stopping = true;
    }
    if (thread) {
        SetEvent(wake);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
    CloseHandle(timer);
    CloseHandle(wake);
}

int TimerThread::Add(std::function<void()> tick)
{
    const Exclusive held(lock);
    slots.push_back(Slot{std::move(tick), {}, 0, 0, false});
    return static_cast<int>(slots.size()) - 1;
}

void TimerThread::PostTo(HWND target)
{
    {
        const Exclusive held(lock);
        window = target;
    }
    if (!thread) {
        thread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
        // It sleeps but for the moments it wakes at, which it should not miss.
        SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    }
}

void TimerThread::Schedule(int slot, std::optional<std::int64_t> due, std::int64_t period)
{
    {
        const Exclusive held(lock);
        Slot &s = slots.at(static_cast<std::size_t>(slot));
        s.due = due;
        s.period = period;
        s.generation += 1;
        s.posted = false;
    }
    SetEvent(wake);
}

void TimerThread::Deliver(WPARAM slot, LPARAM generation)
{
    std::function<void()> *tick = nullptr;
    {
        const Exclusive held(lock);
        if (slot >= slots.size())
            return;
        Slot &s = slots[slot];
        if (s.generation != generation)
            return; // of a schedule rewritten since
        s.posted = false;
        tick = &s.tick;
    }
    // Slots are added before the thread starts, so the reference stays good.
    if (*tick)
        (*tick)();
}

DWORD WINAPI TimerThread::Run(void *self)
{
    static_cast<TimerThread *>(self)->Loop();
    return 0;
}

void TimerThread::Loop()
{
    for (;;) {
        const std::int64_t now = Qpc::Now();
        std::optional<std::int64_t> next;
        {
            const Exclusive held(lock);
            if (stopping)
                return;
            next = PostExpired(now);
        }
        if (!next) {
            WaitForSingleObject(wake, INFINITE);
            continue;
        }
        const std::int64_t lead = Qpc::CountsAt(LeadMilliseconds);
        if (*next - now <= lead) {
            // Close to it: give the core away for a moment and look again.
            SwitchToThread();
            continue;
        }
        const LARGE_INTEGER due = RelativeDue(*next - now - lead);
        SetWaitableTimerEx(timer, &due, 0, nullptr, nullptr, nullptr, 0);
        const HANDLE handles[] = {wake, timer};
        WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    }
}

// Posts every slot whose expiry has come and moves it on by whole periods
// past `now`, so that a late wake shifts no later tick. Returns the
// earliest expiry still ahead.
std::optional<std::int64_t> TimerThread::PostExpired(std::int64_t now)
{
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot &s = slots[i];
        if (!s.due)
            continue;
        if (*s.due <= now) {
            if (!s.posted && window)
                s.posted = PostMessageW(window, TickMessage, i, s.generation) != 0;
            if (s.period > 0)
                *s.due += ((now - *s.due) / s.period + 1) * s.period;
            else
                s.due.reset();
        }
        if (s.due && *s.due < earliest)
            earliest = *s.due;
    }
    if (earliest == std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return earliest;
}

} // namespace zappomat
