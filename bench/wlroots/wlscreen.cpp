/*
 * Watches an output through wlr-screencopy and presses through a wlr virtual pointer. Aim or Watch
 * starts a capture, and the listeners keep it going: OnBuffer gives the compositor memory to copy
 * into, OnReady turns the frame into a Look, queues it and asks for the next. Captures move on
 * only while Pump runs, on the caller's thread, so the queue needs no lock but stands still while
 * nobody pumps. Listeners store errors, and Check throws them once libwayland has returned.
 * FirstPainted needs Watch before it.
 */
#include "wlscreen.h"

#include "clock.h"
#include "pointer.h"

#include "wlr-screencopy-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace bench {

namespace {

constexpr std::uint32_t FormatArgb = 0, FormatXrgb = 1; // wl_shm's two sure formats
constexpr std::uint32_t FormatXbgr = 0x34324258, FormatAbgr = 0x34324241;

// Wayland input times are whole milliseconds of CLOCK_MONOTONIC.
std::uint32_t Milliseconds(double ms)
{
    // The cast by way of long long lets a large time wrap at 2^32: 4294967297.5 gives 1. A direct
    // cast of such a double would be undefined.
    return static_cast<std::uint32_t>(static_cast<long long>(ms));
}

// A wl_shm buffer the compositor copies frames into.
struct ShmBuffer {
    // Both are owned here and null when there is none; Release tests them one by one because Make
    // can fail with only the buffer made.
    wl_buffer *buffer = nullptr;
    void *data = nullptr;
    std::size_t size = 0;
    std::uint32_t format = 0, width = 0, height = 0, stride = 0;

    void Release()
    {
        if (buffer)
            wl_buffer_destroy(buffer);
        // munmap needs the size the mapping was made with, so Make must call Release before it
        // changes size.
        if (data)
            munmap(data, size);
        buffer = nullptr;
        data = nullptr;
    }

    void Make(wl_shm *shm, std::uint32_t f, std::uint32_t w, std::uint32_t h, std::uint32_t s)
    {
        if (buffer && f == format && w == width && h == height && s == stride)
            return;
        Release();
        format = f;
        width = w;
        height = h;
        stride = s;
        size = static_cast<std::size_t>(s) * h;
        const int fd = memfd_create("bench-frame", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0)
            throw std::runtime_error("cannot make a shared-memory frame buffer");
        data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        wl_shm_pool *pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
        buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(w),
                                           static_cast<std::int32_t>(h),
                                           static_cast<std::int32_t>(s), f);
        // The buffer keeps the pool's memory alive and the mapping outlives the descriptor, so
        // neither pool nor fd is needed from here on.
        wl_shm_pool_destroy(pool);
        close(fd);
        if (data == MAP_FAILED) {
            // MAP_FAILED is not null; left in place, Release would try to unmap it.
            data = nullptr;
            throw std::runtime_error("cannot map the frame buffer");
        }
    }

    std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) const
    {
        // Rows start stride bytes apart, which may be more than width * 4: with a stride of 7680,
        // pixel (3, 2) begins at 2 * 7680 + 3 * 4 = 15372.
        const auto *bytes = static_cast<const unsigned char *>(data)
                            + static_cast<std::size_t>(y) * stride + std::size_t{x} * 4;
        // Little-endian words: XRGB8888 lies in memory as B, G, R, X.
        const bool bgr = format == FormatXbgr || format == FormatAbgr;
        // The fourth byte is left out, so an opaque black still gives 0, which AnyNonBlack relies
        // on.
        const std::uint32_t red = bytes[bgr ? 0 : 2], green = bytes[1], blue = bytes[bgr ? 2 : 0];
        return red << 16 | green << 8 | blue;
    }

    // Leaves out the square [skipX, skipX + skip) × [skipY, skipY + skip).
    bool AnyNonBlack(int skipX, int skipY, int skip) const
    {
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                // Signed, since the pixel can lie left of or above the square: x = 10 and skipX =
                // 20 give -10, which unsigned would wrap to a huge number.
                const int dx = static_cast<int>(x) - skipX, dy = static_cast<int>(y) - skipY;
                if (dx >= 0 && dx < skip && dy >= 0 && dy < skip)
                    continue;
                if (Pixel(x, y))
                    return true;
            }
        return false;
    }
};

} // namespace

// Holds the connection's objects and is the data pointer its listeners get, so it must keep its
// address while they can be called; the unique_ptr in WaylandScreen sees to that.
struct WaylandScreen::Wayland {
    Wayland(const Rect &layout, bool repaint)
        : layout(layout), rest(repaint, [this](int x, int y) { Move(x, y); })
    {}

    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_shm *shm = nullptr;
    wl_output *output = nullptr;
    wl_seat *seat = nullptr;
    zwlr_screencopy_manager_v1 *copier = nullptr;
    zwlr_virtual_pointer_manager_v1 *pointers = nullptr;
    zwlr_virtual_pointer_v1 *pointer = nullptr;

    // The capture in flight; there is always one while the robot looks.
    zwlr_screencopy_frame_v1 *frame = nullptr;
    // What the last Capture was asked for; OnReady and OnFailed start the next one from it.
    Rect region;
    bool withDamage = false;
    bool wholeRegion = false; // report whether any pixel is painted, not the centre's
    ShmBuffer buffer;
    std::deque<Look> frames; // captured, not yet looked at
    Look current{0, 0, true};
    std::vector<double> receipt;
    int failed = 0;
    std::string error; // set inside a callback, thrown outside libwayland

    Rect layout;
    RestingPointer rest;

    // Only queues the request: a later flush sends it. OnReady and OnFailed call this from the old
    // frame's own listener, where libwayland allows the proxy to be destroyed.
    void Capture(const Rect &r, bool damage, bool whole)
    {
        if (frame)
            zwlr_screencopy_frame_v1_destroy(frame);
        region = r;
        withDamage = damage;
        wholeRegion = whole;
        // The 0 asks for no cursor overlay; OnReady leaves out the pointer's surroundings all the
        // same, for a cursor drawn into the output itself.
        frame = zwlr_screencopy_manager_v1_capture_output_region(copier, 0, output, r.x, r.y,
                                                                 r.width, r.height);
        zwlr_screencopy_frame_v1_add_listener(frame, &FrameListener, this);
    }

    void Check()
    {
        if (!error.empty())
            throw std::runtime_error(error);
        if (wl_display_get_error(display))
            throw std::runtime_error("the Wayland connection failed: "
                                     + std::string(std::strerror(wl_display_get_error(display))));
    }

    // Handles what arrives until `until`, or until something does.
    void Pump(double until)
    {
        // prepare_read refuses while events are still queued, so they are dispatched until it
        // agrees.
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        // Requests wait in a local buffer; without the flush the poll could sleep on an answer to
        // something not yet sent.
        wl_display_flush(display);
        const double left = std::max(0.0, until - Now());
        timespec t{static_cast<time_t>(left / 1000),
                   static_cast<long>(std::fmod(left, 1000.0) * 1e6)};
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        // A prepared read must be ended one way or the other, by reading or by cancelling.
        if (ppoll(&p, 1, &t, nullptr) > 0)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
        wl_display_dispatch_pending(display);
        Check();
    }

    void Move(int x, int y)
    {
        // Positions are counted from the layout's corner and sent along with its extent: with
        // layout.x = -1920, x = -100 goes out as 1820 of layout.width.
        zwlr_virtual_pointer_v1_motion_absolute(pointer, Milliseconds(Now()),
                                                static_cast<std::uint32_t>(x - layout.x),
                                                static_cast<std::uint32_t>(y - layout.y),
                                                static_cast<std::uint32_t>(layout.width),
                                                static_cast<std::uint32_t>(layout.height));
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_flush(display);
    }

    static void OnGlobal(void *data, wl_registry *registry, std::uint32_t name,
                         const char *interface, std::uint32_t version)
    {
        auto *self = static_cast<Wayland *>(data);
        const std::string i = interface;
        // Of several outputs or seats the first is taken. Screencopy is bound at version 2, which
        // brought copy_with_damage; later versions add events that FrameListener has no handler
        // for.
        if (i == wl_shm_interface.name)
            self->shm = static_cast<wl_shm *>(
                wl_registry_bind(registry, name, &wl_shm_interface, 1));
        else if (i == wl_output_interface.name && !self->output)
            self->output = static_cast<wl_output *>(
                wl_registry_bind(registry, name, &wl_output_interface, 1));
        else if (i == wl_seat_interface.name && !self->seat)
            self->seat = static_cast<wl_seat *>(
                wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (i == zwlr_screencopy_manager_v1_interface.name && version >= 2)
            self->copier = static_cast<zwlr_screencopy_manager_v1 *>(
                wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, 2));
        else if (i == zwlr_virtual_pointer_manager_v1_interface.name)
            self->pointers = static_cast<zwlr_virtual_pointer_manager_v1 *>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
    static void OnGlobalRemove(void *, wl_registry *, std::uint32_t) {}
    static constexpr wl_registry_listener RegistryListener{OnGlobal, OnGlobalRemove};

    // The compositor's first answer to a capture: it names the format and measures it wants, and
    // the copy can be asked for only with a buffer that fits them.
    static void OnBuffer(void *data, zwlr_screencopy_frame_v1 *f, std::uint32_t format,
                         std::uint32_t width, std::uint32_t height, std::uint32_t stride)
    {
        auto *self = static_cast<Wayland *>(data);
        if (format != FormatArgb && format != FormatXrgb && format != FormatXbgr
            && format != FormatAbgr) {
            // On an error no copy is asked for, so the capture stops here and Check throws after
            // the dispatch.
            self->error = "the compositor offers frames in an unknown format "
                          + std::to_string(format);
            return;
        }
        try {
            self->buffer.Make(self->shm, format, width, height, stride);
        } catch (const std::exception &e) {
            self->error = e.what();
            return;
        }
        if (self->withDamage)
            zwlr_screencopy_frame_v1_copy_with_damage(f, self->buffer.buffer);
        else
            zwlr_screencopy_frame_v1_copy(f, self->buffer.buffer);
    }
    static void OnFlags(void *, zwlr_screencopy_frame_v1 *, std::uint32_t) {}
    static void OnReady(void *data, zwlr_screencopy_frame_v1 *, std::uint32_t secondsHigh,
                        std::uint32_t secondsLow, std::uint32_t nanoseconds)
    {
        auto *self = static_cast<Wayland *>(data);
        const double received = Now();
        // The seconds come in two halves: high 1 and low 5 make 4294967301. Below, 12 s and
        // 345000000 ns give 12345 ms.
        const auto seconds = (static_cast<std::uint64_t>(secondsHigh) << 32) | secondsLow;
        const double presented = static_cast<double>(seconds) * 1e3 + nanoseconds * 1e-6;
        // Frame times on another clock would lie far from ours, or ahead of it.
        if (presented > received + 0.01 || received - presented > 1000)
            self->error = "the compositor's frame times are not on CLOCK_MONOTONIC (frame at "
                          + std::to_string(presented) + " ms, received at "
                          + std::to_string(received) + " ms)";
        self->receipt.push_back(received - presented);
        const ShmBuffer &b = self->buffer;
        // The pointer, drawn into the frame, is no painting of the window's.
        const int skipX = self->rest.X() - self->region.x - CursorReach,
                  skipY = self->rest.Y() - self->region.y - CursorReach;
        // skipX and skipY are in the frame's own coordinates. For a pointer 400 pixels into the
        // region, the columns left out run from 400 - CursorReach up to 400 + 2 * CursorReach, so
        // an image that reaches to either side of the pointer's position is covered.
        const std::uint32_t pixel = self->wholeRegion
                                        ? (b.AnyNonBlack(skipX, skipY, 3 * CursorReach) ? 1u : 0u)
                                        : b.Pixel(b.width / 2, b.height / 2);
        self->frames.push_back({presented, pixel, true});
        // This comes last, as it destroys the frame just read and the next copy may go into the
        // same buffer. From here on captures wait for damage, so an unchanged region brings no new
        // Look.
        self->Capture(self->region, true, self->wholeRegion);
    }
    static void OnFailed(void *data, zwlr_screencopy_frame_v1 *)
    {
        auto *self = static_cast<Wayland *>(data);
        self->failed += 1;
        // The damage flag is kept: a first capture that failed is tried again without waiting for
        // a change.
        self->Capture(self->region, self->withDamage, self->wholeRegion);
    }
    static void OnDamage(void *, zwlr_screencopy_frame_v1 *, std::uint32_t, std::uint32_t,
                         std::uint32_t, std::uint32_t)
    {}
    static constexpr zwlr_screencopy_frame_v1_listener FrameListener{OnBuffer, OnFlags, OnReady,
                                                                     OnFailed, OnDamage};
};

WaylandScreen::WaylandScreen(const Rect &layout, bool repaint)
    : w(std::make_unique<Wayland>(layout, repaint))
{
    w->display = wl_display_connect(nullptr);
    if (!w->display)
        throw std::runtime_error("cannot connect to the Wayland compositor (WAYLAND_DISPLAY)");
    w->registry = wl_display_get_registry(w->display);
    wl_registry_add_listener(w->registry, &Wayland::RegistryListener, w.get());
    wl_display_roundtrip(w->display);
    if (!w->shm || !w->output || !w->seat)
        throw std::runtime_error("the compositor lacks wl_shm, wl_output or wl_seat");
    if (!w->copier)
        throw std::runtime_error("the compositor has no wlr-screencopy, version 2");
    if (!w->pointers)
        throw std::runtime_error("the compositor has no wlr-virtual-pointer");
    w->pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(w->pointers, w->seat);
    // Gives the compositor the chance to refuse the pointer now, so the error shows here and not
    // in the midst of a run.
    wl_display_roundtrip(w->display);
    w->Check();
}

WaylandScreen::~WaylandScreen()
{
    if (w->frame)
        zwlr_screencopy_frame_v1_destroy(w->frame);
    w->buffer.Release();
    if (w->pointer)
        zwlr_virtual_pointer_v1_destroy(w->pointer);
    if (w->pointers)
        zwlr_virtual_pointer_manager_v1_destroy(w->pointers);
    if (w->copier)
        zwlr_screencopy_manager_v1_destroy(w->copier);
    // Sends the destroy requests and waits until they are handled, before the connection they
    // travel on is closed.
    wl_display_roundtrip(w->display);
    wl_display_disconnect(w->display);
}

void WaylandScreen::Aim(const Rect &window)
{
    w->rest.Rest(window);
    // The first capture copies the frame on screen; the later ones wait for changes.
    w->frames.clear();
    w->Capture({window.x + window.width / 2, window.y + window.height / 2, 1, 1}, false, false);
    const double deadline = Now() + 5000;
    while (w->frames.empty()) {
        if (Now() > deadline)
            throw std::runtime_error("the compositor sent no frame of the window in 5 s");
        w->Pump(deadline);
    }
    // The newest frame is what the window shows now; the rest are dropped, so Next starts with
    // what comes after Aim.
    w->current = w->frames.back();
    w->frames.clear();
}

void WaylandScreen::Refresh()
{
    w->Pump(Now());
    if (!w->frames.empty())
        w->current = w->frames.back();
    w->frames.clear();
}

Look WaylandScreen::Current()
{
    return w->current;
}

std::optional<Look> WaylandScreen::Next(double deadline)
{
    for (;;) {
        // Oldest first, one a call, so that no queued change is skipped; a queued frame is
        // returned even past the deadline.
        if (!w->frames.empty()) {
            w->current = w->frames.front();
            w->frames.pop_front();
            return w->current;
        }
        if (Now() >= deadline)
            return std::nullopt;
        w->rest.NudgeIfDue();
        w->Pump(w->rest.WakeBy(deadline));
    }
}

void WaylandScreen::Wait(double until)
{
    // Pumping through the wait keeps captures going; their Looks stay queued for Next.
    w->rest.Wait(until, [this](double by) { w->Pump(by); });
}

double WaylandScreen::Click(int button, double *spread)
{
    const std::uint32_t code = LinuxButton(button);
    bool done = false;
    static constexpr wl_callback_listener SyncListener{
        [](void *data, wl_callback *callback, std::uint32_t) {
            *static_cast<bool *>(data) = true;
            wl_callback_destroy(callback);
        }};
    const double before = Now();
    zwlr_virtual_pointer_v1_button(w->pointer, Milliseconds(before), code,
                                   WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(w->pointer);
    // The compositor handles requests in order, so the callback's answer shows that the press
    // before it has been handled.
    wl_callback_add_listener(wl_display_sync(w->display), &SyncListener, &done);
    wl_display_flush(w->display);
    const double deadline = before + 2000;
    while (!done) {
        if (Now() > deadline)
            throw std::runtime_error("the compositor did not answer within 2 s");
        w->Pump(deadline);
    }
    const double after = Now();
    zwlr_virtual_pointer_v1_button(w->pointer, Milliseconds(after), code,
                                   WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(w->pointer);
    wl_display_flush(w->display);
    if (spread)
        *spread = after - before;
    // The press was handled between the two times: before = 1000.0 and after = 1000.4 give 1000.2,
    // at most 0.2 off, with a spread of 0.4.
    return (before + after) / 2;
}

// A window that just went may still be on the screen: the watch starts
// once a frame shows the area all black.
void WaylandScreen::Watch(const Rect &area)
{
    w->frames.clear();
    // The first copy does not wait for damage, as an output already black may not change and would
    // then send nothing.
    w->Capture(area, false, true);
    const double deadline = Now() + 5000;
    for (;;) {
        if (Now() > deadline)
            throw std::runtime_error("the output did not clear within 5 s");
        w->Pump(deadline);
        const bool black = std::any_of(w->frames.begin(), w->frames.end(),
                                       [](const Look &f) { return f.pixel == 0; });
        w->frames.clear();
        if (black)
            return;
    }
}

std::optional<double> WaylandScreen::FirstPainted(double since, double deadline)
{
    std::optional<double> painted;
    while (!painted && Now() < deadline) {
        w->Pump(deadline);
        // Oldest first, so the earliest match is kept; a frame from before since is passed over
        // even if painted.
        for (const Look &f : w->frames)
            if (!painted && f.pixel && f.time >= since)
                painted = f.time;
        w->frames.clear();
    }
    // Ends the watch: with no capture in flight nothing more is queued until Aim or Watch. The
    // null keeps Capture and the destructor from destroying the frame a second time.
    if (w->frame)
        zwlr_screencopy_frame_v1_destroy(w->frame);
    w->frame = nullptr;
    return painted;
}

const std::vector<double> &WaylandScreen::Receipt() const
{
    return w->receipt;
}

int WaylandScreen::FailedCaptures() const
{
    return w->failed;
}

} // namespace bench
