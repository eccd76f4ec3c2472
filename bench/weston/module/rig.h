#pragma once

// The rig's module inside weston: a pointer of its own, the output's frames
// with their presentation times, and the desktop's windows, for the clients
// of a Unix socket (see server.h for the lines they exchange).
#include <libweston/libweston.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rig {

// A wl_listener that calls a member function of its owner.
template <typename Owner> struct Hook {
    wl_listener listener{}; // first, so that the listener's address is the hook's
    Owner *owner = nullptr;
    void (Owner::*handle)(void *data) = nullptr;

    void Attach(wl_signal *signal, Owner *o, void (Owner::*h)(void *))
    {
        owner = o;
        handle = h;
        listener.notify = &Hook::Notify;
        wl_signal_add(signal, &listener);
    }
    void Detach()
    {
        if (listener.notify)
            wl_list_remove(&listener.link);
        listener.notify = nullptr;
    }
    static void Notify(wl_listener *l, void *data)
    {
        auto *self = reinterpret_cast<Hook *>(l);
        (self->owner->*self->handle)(data);
    }
};

// A rectangle in the desktop's (global) coordinates.
struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

// Nanoseconds of `clock` now, and of a timespec.
std::int64_t Nanoseconds(clockid_t clock);
std::int64_t Nanoseconds(const timespec &t);
// How far `clock` lies ahead of CLOCK_MONOTONIC (ns): the tightest of a few
// readings of CLOCK_MONOTONIC around one of `clock`.
std::int64_t AheadOfMonotonic(clockid_t clock);

// Pixels of `region` as the output shows them, RGB, 3 bytes each, at the
// output's resolution (`scale` device pixels per desktop pixel); empty if
// the region is not inside `output`.
std::vector<std::uint8_t> ReadPixels(weston_output *output, const Region &region);

class Server;

// One output's frames: tells the server when each drawn frame has been
// presented, with its presentation time.
class Frames {
public:
    Frames(weston_output *output, Server &server);
    ~Frames();
    Frames(const Frames &) = delete;
    Frames &operator=(const Frames &) = delete;

    // The output, or nothing once it is gone.
    weston_output *Output() const { return output; }
    // A frame has been drawn and waits for its presentation: the output's
    // pixels are not yet those on the screen.
    bool InFlight() const { return inFlight; }

private:
    void OnFrame(void *damage);
    void OnDestroyed(void *);
    static void AfterRepaint(void *data);
    static int CheckPresented(void *data);

    weston_output *output;
    Server &server;
    Hook<Frames> frame, destroyed;
    wl_event_source *idle = nullptr, *timer = nullptr;
    // The frame in flight: when it was drawn, and the last presentation before it.
    bool inFlight = false;
    std::int64_t renderedNs = 0;
    timespec shownBefore{};
    std::uint64_t sequence = 0;
};

// The rig's own seat with a pointer: moved and pressed on request, with
// event times on CLOCK_MONOTONIC, as libinput's are.
class Pointer {
public:
    explicit Pointer(weston_compositor *compositor);
    ~Pointer();
    Pointer(const Pointer &) = delete;
    Pointer &operator=(const Pointer &) = delete;

    void Move(double x, double y);
    // Returns the event's time (CLOCK_MONOTONIC ns); a release of a button
    // not held, or a second press of one held, is left out.
    std::int64_t Button(std::uint32_t code, bool pressed);
    // Lets go of every button still held.
    void ReleaseAll();

private:
    weston_seat seat{};
    std::vector<std::uint32_t> held;
};

// The desktop's toplevel windows.
struct Window {
    int id;
    pid_t pid;
    bool x11;
    Region frame;  // the window's geometry, its decorations included
    Region client; // the part its program draws into
    std::string appId, title;
};

class Windows {
public:
    explicit Windows(weston_compositor *compositor) : compositor(compositor) {}
    ~Windows();
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

    std::vector<Window> List();
    // Asks window `id` to close, as a click on its close button does;
    // false if there is no such window.
    bool Close(int id);

private:
    struct Known {
        int id;
        Hook<Known> destroyed;
        Windows *windows;
        weston_surface *surface;
        void OnDestroyed(void *);
    };
    int IdOf(weston_surface *surface);
    weston_compositor *compositor;
    std::map<weston_surface *, std::unique_ptr<Known>> known;
    int nextId = 1;
};

} // namespace rig
