#include "waylandpresentation.h"

#include "clockmapping.h"
#include "frameplan.h"
#include "framewait.h"
#include "presentation-time-client-protocol.h"
#include "systemtickcounter.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <poll.h>
#include <wayland-client.h>

#include <chrono>
#include <cstring>
#include <utility>

namespace zappomat {

namespace {

// The protocol's request of the same name hides the type's own name.
using Feedback = struct wp_presentation_feedback;

// Longest wait for a report: a frame for the commit to be taken up and
// another until it is presented, at refresh rates down to 30 Hz, and a
// little more. A hidden or blocked window gets no report at all; the disc
// then counts as shown when the bound has passed, and the response window
// counts from its reported onset all the same.
constexpr auto WaitBound = std::chrono::milliseconds(100);

// Waits on an event queue of its own, so that only its own objects'
// events are dispatched here: presses and timer ticks stay queued for Qt,
// which reads the same connection on its own thread.
class WaylandPresentation : public DisplaySync {
public:
    WaylandPresentation(QWidget &widget, wl_display *display);
    ~WaylandPresentation() override;
    WaylandPresentation(const WaylandPresentation &) = delete;
    WaylandPresentation &operator=(const WaylandPresentation &) = delete;

    void BeforeRepaint() override;
    std::optional<std::uint32_t> WaitUntilShown() override;
    void SendRepaint() override { wl_display_flush(display); }
    std::optional<std::int64_t> RepaintBeginFor(std::int64_t after) override
    {
        return plan.BeginFor(after, MonotonicMicros());
    }
    void NextRepaintIsTimed() override { timed = true; }
    bool PressesCarryTheirTime() const override { return wait.InputTimesTrusted(); }

private:
    static void OnGlobal(void *data, wl_registry *registry, std::uint32_t name,
                         const char *interface, std::uint32_t version);
    static void OnGlobalRemove(void *, wl_registry *, std::uint32_t) {}
    static void OnClockId(void *data, wp_presentation *, std::uint32_t clockId);
    static void OnSyncOutput(void *, Feedback *, wl_output *) {}
    static void OnPresented(void *data, Feedback *, std::uint32_t secondsHigh,
                            std::uint32_t secondsLow, std::uint32_t nanoseconds,
                            std::uint32_t refresh, std::uint32_t sequenceHigh,
                            std::uint32_t sequenceLow, std::uint32_t flags);
    static void OnDiscarded(void *data, Feedback *);
    static void OnFrameDone(void *data, wl_callback *, std::uint32_t);

    static constexpr wl_registry_listener registryListener{OnGlobal, OnGlobalRemove};
    static constexpr wp_presentation_listener presentationListener{OnClockId};
    static constexpr wp_presentation_feedback_listener feedbackListener{OnSyncOutput, OnPresented,
                                                                        OnDiscarded};
    static constexpr wl_callback_listener frameListener{OnFrameDone};

    wl_surface *Surface() const;
    bool ReadEvents(std::chrono::steady_clock::time_point deadline);
    void Forget();
    void Learn(std::optional<std::uint32_t> shown);
    std::int64_t ShownMicros(std::uint32_t shown) const;
    std::int64_t Refresh() const;

    QWidget &widget;
    wl_display *display;
    wl_event_queue *queue;
    wp_presentation *presentation = nullptr;
    Feedback *feedback = nullptr;
    wl_callback *frame = nullptr;
    FrameWait wait;
    FramePlan plan;
    bool timed = false;
    // The repaint's start, in microseconds and as the tick count.
    std::int64_t beganMicros = 0;
    std::uint32_t began = 0;
    // The last presented report's moment on the monotonic clock, and the
    // refresh it gave (0 unknown), in microseconds.
    std::optional<std::int64_t> presentedMicros;
    std::int64_t reportedRefresh = 0;
};

WaylandPresentation::WaylandPresentation(QWidget &widget, wl_display *display)
    : widget(widget), display(display), queue(wl_display_create_queue(display))
{
    auto *wrapper = static_cast<wl_display *>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    wl_registry *registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &registryListener, this);
    // The globals, then the clock that wp_presentation announces on binding.
    wl_display_roundtrip_queue(display, queue);
    if (presentation != nullptr)
        wl_display_roundtrip_queue(display, queue);
    wl_registry_destroy(registry);
}

WaylandPresentation::~WaylandPresentation()
{
    Forget();
    if (presentation != nullptr)
        wp_presentation_destroy(presentation);
    wl_event_queue_destroy(queue);
}

void WaylandPresentation::OnGlobal(void *data, wl_registry *registry, std::uint32_t name,
                                   const char *interface, std::uint32_t)
{
    auto *self = static_cast<WaylandPresentation *>(data);
    if (std::strcmp(interface, wp_presentation_interface.name) != 0 || self->presentation)
        return;
    self->presentation = static_cast<wp_presentation *>(
        wl_registry_bind(registry, name, &wp_presentation_interface, 1));
    wp_presentation_add_listener(self->presentation, &presentationListener, self);
}

void WaylandPresentation::OnClockId(void *data, wp_presentation *, std::uint32_t clockId)
{
    static_cast<WaylandPresentation *>(data)->wait.SetClock(static_cast<clockid_t>(clockId));
}

// The presented moment is on the compositor's clock: the offset to the
// tick counter's is read now, while both clocks are near that moment.
void WaylandPresentation::OnPresented(void *data, Feedback *, std::uint32_t secondsHigh,
                                      std::uint32_t secondsLow, std::uint32_t nanoseconds,
                                      std::uint32_t refresh, std::uint32_t, std::uint32_t,
                                      std::uint32_t)
{
    auto *self = static_cast<WaylandPresentation *>(data);
    wp_presentation_feedback_destroy(self->feedback);
    self->feedback = nullptr;
    timespec when{};
    when.tv_sec = static_cast<time_t>((static_cast<std::uint64_t>(secondsHigh) << 32u)
                                      | secondsLow);
    when.tv_nsec = static_cast<long>(nanoseconds);
    const std::optional<std::int64_t> offset = MonotonicOffset(self->wait.Clock());
    self->wait.Presented(when, offset);
    if (offset)
        self->presentedMicros = MonotonicMicros(Shifted(when, *offset));
    self->reportedRefresh = refresh / 1000;
}

// The commit was never shown as such (superseded, or the surface hidden):
// the frame callback, which the compositor sends when it next wants a
// frame from the window, is then the best sign left.
void WaylandPresentation::OnDiscarded(void *data, Feedback *)
{
    auto *self = static_cast<WaylandPresentation *>(data);
    wp_presentation_feedback_destroy(self->feedback);
    self->feedback = nullptr;
    self->wait.Discarded();
}

// The callback's time is the compositor's milliseconds for the frame it
// made. Measured under sway, whose frames show at the output's commit: the
// callback reaches us 0.7 ms after that moment, its time lies 0.5 ms after
// it on average. weston sends it at the repaint, a frame before `presented`.
void WaylandPresentation::OnFrameDone(void *data, wl_callback *, std::uint32_t milliseconds)
{
    auto *self = static_cast<WaylandPresentation *>(data);
    wl_callback_destroy(self->frame);
    self->frame = nullptr;
    self->wait.Callback(milliseconds);
}

wl_surface *WaylandPresentation::Surface() const
{
    QWindow *window = widget.window()->windowHandle();
    if (window == nullptr)
        return nullptr;
    return static_cast<wl_surface *>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window));
}

void WaylandPresentation::BeforeRepaint()
{
    // Late reports first: they tell whether the compositor answers at all.
    wl_display_dispatch_queue_pending(display, queue);
    Forget();
    // No surface yet (the window not shown): nothing will be shown, and
    // the disc counts as shown once painted.
    wl_surface *surface = Surface();
    if (surface == nullptr)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    beganMicros = MonotonicMicros(now);
    began = TickCount(now);
    presentedMicros.reset();
    wait.Begin(presentation != nullptr, began);
    // Both apply to the surface's next commit, which the synchronous
    // repaint makes. Without wp_presentation the frame callback alone
    // tells when the compositor took the commit up into a frame.
    if (presentation != nullptr) {
        feedback = wp_presentation_feedback(presentation, surface);
        wp_presentation_feedback_add_listener(feedback, &feedbackListener, this);
    }
    auto *wrapper = static_cast<wl_surface *>(wl_proxy_create_wrapper(surface));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    frame = wl_surface_frame(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_callback_add_listener(frame, &frameListener, this);
}

std::optional<std::uint32_t> WaylandPresentation::WaitUntilShown()
{
    if (!wait.Waiting())
        return std::nullopt;
    // Qt flushes only when its event loop next waits; the commit must be
    // at the compositor now.
    wl_display_flush(display);
    const auto deadline = std::chrono::steady_clock::now() + WaitBound;
    while (wait.Waiting() && ReadEvents(deadline)) {
    }
    // A callback after the wait has nothing to tell; a feedback report
    // may still tell whether the compositor answers.
    if (frame != nullptr) {
        wl_callback_destroy(frame);
        frame = nullptr;
    }
    const std::optional<std::uint32_t> shown = wait.Finish(timeGetTime());
    if (std::exchange(timed, false))
        Learn(shown);
    return shown;
}

// What the commit's showing tells of the compositor's frames.
void WaylandPresentation::Learn(std::optional<std::uint32_t> shown)
{
    if (!shown) {
        plan.Unreported();
        return;
    }
    plan.Shown(beganMicros, ShownMicros(*shown), Refresh());
}

// The shown tick's moment in microseconds: the presented one where it is
// the one taken, else the middle of its millisecond.
std::int64_t WaylandPresentation::ShownMicros(std::uint32_t shown) const
{
    if (presentedMicros && static_cast<std::uint32_t>(*presentedMicros / 1000) == shown)
        return *presentedMicros;
    return beganMicros - beganMicros % 1000 + std::int64_t{shown - began} * 1000 + 500;
}

// The refresh that presentation feedback gave; without it (a compositor
// that answers with frame callbacks alone), the output's mode.
std::int64_t WaylandPresentation::Refresh() const
{
    if (reportedRefresh > 0)
        return reportedRefresh;
    const QScreen *screen = widget.screen();
    const qreal hertz = screen != nullptr ? screen->refreshRate() : 0;
    return hertz > 1 ? static_cast<std::int64_t>(1e6 / hertz) : 0;
}

// Dispatches this queue's events, reading the connection when none are
// queued; false once the deadline has passed or the connection failed.
bool WaylandPresentation::ReadEvents(std::chrono::steady_clock::time_point deadline)
{
    if (wl_display_prepare_read_queue(display, queue) != 0)
        return wl_display_dispatch_queue_pending(display, queue) >= 0;
    wl_display_flush(display);
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
        wl_display_cancel_read(display);
        return false;
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec timeout{static_cast<time_t>(ns / 1000000000),
                           static_cast<long>(ns % 1000000000)};
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (ppoll(&fd, 1, &timeout, nullptr) <= 0) {
        wl_display_cancel_read(display);
        return true; // the loop's next pass sees the deadline
    }
    if (wl_display_read_events(display) < 0)
        return false;
    return wl_display_dispatch_queue_pending(display, queue) >= 0;
}

// Reports still to come are dropped with their objects.
void WaylandPresentation::Forget()
{
    if (feedback != nullptr) {
        wp_presentation_feedback_destroy(feedback);
        feedback = nullptr;
    }
    if (frame != nullptr) {
        wl_callback_destroy(frame);
        frame = nullptr;
    }
}

} // namespace

std::unique_ptr<DisplaySync> MakeWaylandPresentation(QWidget &widget, wl_display *display)
{
    return std::make_unique<WaylandPresentation>(widget, display);
}

} // namespace zappomat
