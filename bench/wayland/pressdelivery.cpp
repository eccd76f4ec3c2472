#include "pressdelivery.h"

#include "clock.h"

#include "xdg-shell-client.h"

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
    wl_display *display = nullptr;
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    wl_seat *seat = nullptr;
    xdg_wm_base *shell = nullptr;
    wl_surface *surface = nullptr;
    xdg_surface *shellSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    wl_pointer *pointer = nullptr;
    wl_buffer *buffer = nullptr;
    int width = 0, height = 0;
    bool configured = false;

    double wokeAt = 0; // when the events being handled arrived
    std::vector<double> arrivals;
    std::string clockProblem;

    static void OnGlobal(void *data, wl_registry *registry, std::uint32_t name,
                         const char *interface, std::uint32_t)
    {
        auto *self = static_cast<Receiver *>(data);
        const std::string i = interface;
        if (i == wl_compositor_interface.name)
            self->compositor = static_cast<wl_compositor *>(
                wl_registry_bind(registry, name, &wl_compositor_interface, 1));
        else if (i == wl_shm_interface.name)
            self->shm = static_cast<wl_shm *>(
                wl_registry_bind(registry, name, &wl_shm_interface, 1));
        else if (i == wl_seat_interface.name && !self->seat)
            self->seat = static_cast<wl_seat *>(
                wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (i == xdg_wm_base_interface.name)
            self->shell = static_cast<xdg_wm_base *>(
                wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    }
    static void OnGlobalRemove(void *, wl_registry *, std::uint32_t) {}
    static constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

    static void OnPing(void *, xdg_wm_base *shell, std::uint32_t serial)
    {
        xdg_wm_base_pong(shell, serial);
    }
    static constexpr xdg_wm_base_listener ShellListener{OnPing};

    static void OnTopConfigure(void *data, xdg_toplevel *, std::int32_t w, std::int32_t h,
                               wl_array *)
    {
        auto *self = static_cast<Receiver *>(data);
        self->width = w;
        self->height = h;
    }
    static void OnClose(void *, xdg_toplevel *) {}
    // Bound at version 1: the later events never come.
    static xdg_toplevel_listener ToplevelListener()
    {
        xdg_toplevel_listener l{};
        l.configure = OnTopConfigure;
        l.close = OnClose;
        return l;
    }

    static void OnConfigure(void *data, xdg_surface *s, std::uint32_t serial)
    {
        auto *self = static_cast<Receiver *>(data);
        xdg_surface_ack_configure(s, serial);
        self->configured = true;
    }
    static constexpr xdg_surface_listener SurfaceListener{OnConfigure};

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
        self->arrivals.push_back(self->wokeAt);
        // The event's time is the virtual pointer's, taken as the press was sent.
        const double late = std::fmod(self->wokeAt, 4294967296.0) - time;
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
        const int w = width > 0 ? width : 64, h = height > 0 ? height : 64;
        const auto size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        const int fd = memfd_create("bench-receiver", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
            throw std::runtime_error("cannot make the receiver's buffer");
        wl_shm_pool *pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
        buffer = wl_shm_pool_create_buffer(pool, 0, w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        close(fd); // memfd pages start zeroed: black
        wl_surface_attach(surface, buffer, 0, 0);
        wl_surface_damage(surface, 0, 0, w, h);
        wl_surface_commit(surface);
    }
};

} // namespace

std::vector<double> WaylandPressDelivery(Screen &screen,
                                         const std::function<std::optional<Rect>(pid_t)> &windowOf,
                                         int presses)
{
    Receiver r;
    r.display = wl_display_connect(nullptr);
    if (!r.display)
        throw std::runtime_error("cannot connect a second time to the compositor");
    wl_registry *registry = wl_display_get_registry(r.display);
    wl_registry_add_listener(registry, &Receiver::RegistryListener, &r);
    wl_display_roundtrip(r.display);
    if (!r.compositor || !r.shm || !r.seat || !r.shell)
        throw std::runtime_error("the compositor lacks a global a plain window needs");
    xdg_wm_base_add_listener(r.shell, &Receiver::ShellListener, &r);
    static const wl_pointer_listener pointerListener = Receiver::PointerListener();
    r.pointer = wl_seat_get_pointer(r.seat);
    wl_pointer_add_listener(r.pointer, &pointerListener, &r);
    r.surface = wl_compositor_create_surface(r.compositor);
    r.shellSurface = xdg_wm_base_get_xdg_surface(r.shell, r.surface);
    xdg_surface_add_listener(r.shellSurface, &Receiver::SurfaceListener, &r);
    r.toplevel = xdg_surface_get_toplevel(r.shellSurface);
    static const xdg_toplevel_listener toplevelListener = Receiver::ToplevelListener();
    xdg_toplevel_add_listener(r.toplevel, &toplevelListener, &r);
    wl_surface_commit(r.surface);
    while (!r.configured && wl_display_dispatch(r.display) >= 0) {
    }
    // The first configure may leave the size to the window; a tiling desktop's
    // size follows, and the window must cover the place where the pointer rests.
    for (int i = 0; i < 3; ++i) {
        r.Paint();
        const int painted = r.width * 10000 + r.height;
        wl_display_roundtrip(r.display);
        if (r.width * 10000 + r.height == painted)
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
        const int fd = wl_display_get_fd(r.display);
        while (!stop && static_cast<int>(r.arrivals.size()) < presses) {
            while (wl_display_prepare_read(r.display) != 0)
                wl_display_dispatch_pending(r.display);
            wl_display_flush(r.display);
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                r.wokeAt = Now();
                wl_display_read_events(r.display);
            } else {
                wl_display_cancel_read(r.display);
            }
            wl_display_dispatch_pending(r.display);
        }
    });
    std::vector<double> sent;
    for (int i = 0; i < presses; ++i) {
        sent.push_back(screen.Click(1, nullptr));
        screen.Wait(Now() + 20);
    }
    screen.Wait(Now() + 200);
    stop = true;
    receiver.join();

    xdg_toplevel_destroy(r.toplevel);
    xdg_surface_destroy(r.shellSurface);
    wl_surface_destroy(r.surface);
    wl_buffer_destroy(r.buffer);
    wl_pointer_destroy(r.pointer);
    wl_display_roundtrip(r.display);
    wl_display_disconnect(r.display);
    if (!r.clockProblem.empty())
        throw std::runtime_error(r.clockProblem);

    std::vector<double> delivery;
    for (std::size_t i = 0; i < sent.size() && i < r.arrivals.size(); ++i)
        delivery.push_back(r.arrivals[i] - sent[i]);
    return delivery;
}

} // namespace bench
