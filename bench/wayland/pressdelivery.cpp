/*
 * Measures how long presses take from being sent to waking a plain Wayland client. The calling
 * thread opens and paints a window, aims at it and sends the presses, while a second thread reads
 * the window's connection and stamps each wakeup. Presses and arrivals are paired by index once
 * that thread has been joined. Until then the arrivals and the clock problem belong to the
 * receiving thread alone; `stop` is the only flag the two share.
 */
#include "pressdelivery.h"

#include "clock.h"
#include "plainwindow.h"

#include <wayland-client.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace bench {

namespace {

// A black window and the button presses that reach it.
struct Receiver {
    PlainWindow window{"a plain window", nullptr, true};
    wl_pointer *pointer = nullptr;
    wl_buffer *buffer = nullptr;

    double wokeAt = 0; // when the events being handled arrived
    std::vector<double> arrivals;
    // Kept as text and thrown after the join, because an exception leaving the thread would end
    // the process.
    std::string clockProblem;

    static void OnEnter(void *, wl_pointer *, std::uint32_t, wl_surface *, wl_fixed_t, wl_fixed_t)
    {}
    static void OnLeave(void *, wl_pointer *, std::uint32_t, wl_surface *) {}
    static void OnMotion(void *, wl_pointer *, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void OnButton(void *data, wl_pointer *, std::uint32_t, std::uint32_t time, std::uint32_t,
                         std::uint32_t state)
    {
        auto *self = static_cast<Receiver *>(data);
        if (state != WL_POINTER_BUTTON_STATE_PRESSED)
            return;
        // The moment poll returned, not the present one, so that reading and dispatching do not
        // count as delivery time.
        self->arrivals.push_back(self->wokeAt);
        // The event's time is the virtual pointer's, taken as the press was sent.
        const double late = std::fmod(self->wokeAt, 4294967296.0) - time;
        // Event times are 32-bit and wrap at 4294967296 ms, hence the fmod: waking at 4294967396
        // becomes 100, and an event time of 98 makes it 2 ms late. A negative or very large
        // difference points to another clock.
        if (late < 0 || late > 1000)
            self->clockProblem = "a press's event time (" + std::to_string(time)
                                 + " ms) is not CLOCK_MONOTONIC ms";
    }
    static void OnAxis(void *, wl_pointer *, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    // Bound at version 1: only these five events come.
    static wl_pointer_listener PointerListener()
    {
        wl_pointer_listener l{};
        l.enter = OnEnter;
        l.leave = OnLeave;
        l.motion = OnMotion;
        l.button = OnButton;
        l.axis = OnAxis;
        return l;
    }

    void Paint()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        // A size of 0 leaves the choice to the window, which then takes 64.
        const int w = window.width > 0 ? window.width : 64,
                  h = window.height > 0 ? window.height : 64;
        const auto size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        const int fd = memfd_create("bench-receiver", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
            throw std::runtime_error("cannot make the receiver's buffer");
        wl_shm_pool *pool = wl_shm_create_pool(window.shm, fd, static_cast<std::int32_t>(size));
        buffer = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive, so the pool can go at once.
        wl_shm_pool_destroy(pool);
        close(fd); // memfd pages start zeroed: black
        wl_surface_attach(window.surface, buffer, 0, 0);
        wl_surface_damage(window.surface, 0, 0, w, h);
        wl_surface_commit(window.surface);
    }
};

} // namespace

std::vector<double> WaylandPressDelivery(Screen &screen,
                                         const std::function<std::optional<Rect>(pid_t)> &windowOf,
                                         int presses)
{
    Receiver r;
    wl_display *display = r.window.display;
    static const wl_pointer_listener pointerListener = Receiver::PointerListener();
    r.pointer = wl_seat_get_pointer(r.window.seat);
    wl_pointer_add_listener(r.pointer, &pointerListener, &r);
    // The first configure may leave the size to the window; a tiling desktop's
    // size follows, and the window must cover the place where the pointer rests.
    for (int i = 0; i < 3; ++i) {
        r.Paint();
        // Packs both sides into one number to compare them together: 800 by 600 becomes 8000600.
        // It is unambiguous while the height stays below 10000.
        const int painted = r.window.width * 10000 + r.window.height;
        wl_display_roundtrip(display);
        // cppcheck-suppress knownConditionTrueFalse ; a configure in the roundtrip sets the size
        if (r.window.width * 10000 + r.window.height == painted)
            break;
    }

    std::optional<Rect> window;
    for (const double deadline = Now() + 5000; !(window = windowOf(getpid()));) {
        if (Now() > deadline)
            throw std::runtime_error("the bench's own window did not appear");
        Nap(10000);
    }
    screen.Aim(*window);

    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        const int fd = wl_display_get_fd(display);
        while (!stop && static_cast<int>(r.arrivals.size()) < presses) {
            // prepare_read fails while events are still queued; they have to be dispatched before
            // new ones may be read.
            while (wl_display_prepare_read(display) != 0)
                wl_display_dispatch_pending(display);
            // Requests still in the buffer must leave before the thread sleeps, or the compositor
            // would not see them.
            wl_display_flush(display);
            pollfd p{fd, POLLIN, 0};
            // The timeout of 100 ms lets the loop notice `stop` even when no events come.
            if (poll(&p, 1, 100) > 0) {
                r.wokeAt = Now();
                wl_display_read_events(display);
            } else {
                // Every successful prepare_read needs either a read or a cancel.
                wl_display_cancel_read(display);
            }
            // Reading only queues the events; OnButton runs here, with `wokeAt` already set.
            wl_display_dispatch_pending(display);
        }
    });
    std::vector<double> sent;
    for (int i = 0; i < presses; ++i) {
        sent.push_back(screen.Click(1, nullptr));
        screen.Wait(Now() + 20);
    }
    // Leaves the last press time to arrive before the thread is told to stop.
    screen.Wait(Now() + 200);
    stop = true;
    receiver.join();

    // The surface goes before the buffer it shows, and both buffer and pointer before the
    // Receiver's end closes their connection.
    r.window.DestroyWindow();
    wl_buffer_destroy(r.buffer);
    wl_pointer_destroy(r.pointer);
    if (!r.clockProblem.empty())
        throw std::runtime_error(r.clockProblem);

    std::vector<double> delivery;
    // Stops at the shorter list, so presses without an arrival at the end yield no value. Sent at
    // 100.0 and received at 100.4 gives 0.4 ms.
    for (std::size_t i = 0; i < sent.size() && i < r.arrivals.size(); ++i)
        delivery.push_back(r.arrivals[i] - sent[i]);
    return delivery;
}

} // namespace bench
