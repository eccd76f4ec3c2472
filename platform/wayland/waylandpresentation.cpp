#include "waylandpresentation.h"

#include "clockmapping.h"
#include "frameplan.h"
#include "framewait.h"
#include "presentation-time-client-protocol.h"
#include "presentationwait.h"
#include "systemtickcounter.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <poll.h>
#include <wayland-client.h>

#include <cstring>
#include <utility>

namespace zappomat {

namespace {

// The protocol's request of the same name hides the type's own name.
using Feedback = struct wp_presentation_feedback;

// Until it is done, probes the display at each paint of the widget.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget &widget, PresentationWait &wait) : wait(wait)
    {
        widget.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && wait.Probe())
            watched->removeEventFilter(this);
        return false;
    }

private:
    PresentationWait &wait;
};

// Waits on an event queue of its own, so that only its own objects'
// events are dispatched here: presses and timer ticks stay queued for Qt,
// which reads the same connection on its own thread.
class WaylandPresentation : public DisplaySync, public ReportRequests {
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

    bool OffersFeedback() const override { return presentation != nullptr; }
    bool Ask(bool withFeedback) override;
    void DropFeedback() override;
    void DropFrame() override;
    void DispatchPending() override { wl_display_dispatch_queue_pending(display, queue); }
    bool ReadUntil(std::uint32_t deadline) override;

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
    void Learn(std::optional<std::uint32_t> shown);
    std::int64_t ShownMicros(std::uint32_t shown) const;
    std::int64_t Refresh() const;

    QWidget &widget;
    wl_display *display;
    wl_event_queue *queue;
    wp_presentation *presentation = nullptr;
    Feedback *feedback = nullptr;
    wl_callback *frame = nullptr;
    SystemTickCounter ticks;
    FrameWait wait{ticks, MonotonicOffset};
    PresentationWait sequence{*this, wait, ticks};
    PaintWatch paints{widget, sequence};
    FramePlan plan;
    bool timed = false;
    clockid_t clock = UnknownClock;
    // The repaint's start, and the last presented report's moment on the
    // monotonic clock, in microseconds; the refresh it gave (0 unknown).
    std::int64_t beganMicros = 0;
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
    if (feedback != nullptr)
        wp_presentation_feedback_destroy(feedback);
    if (frame != nullptr)
        wl_callback_destroy(frame);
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
    auto *self = static_cast<WaylandPresentation *>(data);
    self->clock = static_cast<clockid_t>(clockId);
    self->wait.SetClock(self->clock);
}

void WaylandPresentation::OnPresented(void *data, Feedback *, std::uint32_t secondsHigh,
                                      std::uint32_t secondsLow, std::uint32_t nanoseconds,
                                      std::uint32_t refresh, std::uint32_t, std::uint32_t,
                                      std::uint32_t)
{
    auto *self = static_cast<WaylandPresentation *>(data);
    timespec when{};
    when.tv_sec = static_cast<time_t>((static_cast<std::uint64_t>(secondsHigh) << 32u)
                                      | secondsLow);
    when.tv_nsec = static_cast<long>(nanoseconds);
    // For the frame plan too: where the compositor's frames lie on the
    // monotonic clock, and their pace.
    if (const std::optional<std::int64_t> micros = self->wait.Presented(when))
        self->presentedMicros = micros;
    self->reportedRefresh = refresh / 1000;
}

// The commit was never shown as such (superseded, or the surface hidden):
// the frame callback, which the compositor sends when it next wants a
// frame from the window, is then the best sign left.
void WaylandPresentation::OnDiscarded(void *data, Feedback *)
{
    static_cast<WaylandPresentation *>(data)->wait.Discarded();
}

// The callback's time is the compositor's milliseconds for the frame it
// made. Measured under sway, whose frames show at the output's commit: the
// callback reaches us 0.7 ms after that moment, its time lies 0.5 ms after
// it on average. weston sends it at the repaint, a frame before `presented`.
void WaylandPresentation::OnFrameDone(void *data, wl_callback *, std::uint32_t milliseconds)
{
    static_cast<WaylandPresentation *>(data)->wait.Callback(milliseconds);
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
    sequence.BeforeRepaint();
    // After the late reports of earlier commits: what comes now is this
    // commit's.
    presentedMicros.reset();
    beganMicros = MonotonicMicros();
}

std::optional<std::uint32_t> WaylandPresentation::WaitUntilShown()
{
    const std::optional<std::uint32_t> shown = sequence.WaitUntilShown();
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
    const auto began = static_cast<std::uint32_t>(beganMicros / 1000);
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

// Both apply to the surface's next commit: the repaint that follows, or
// Qt's flush of the frame being painted. Without wp_presentation the frame
// callback alone tells when the compositor took the commit up into a frame.
bool WaylandPresentation::Ask(bool withFeedback)
{
    wl_surface *surface = Surface();
    if (surface == nullptr)
        return false;
    if (withFeedback) {
        feedback = wp_presentation_feedback(presentation, surface);
        wp_presentation_feedback_add_listener(feedback, &feedbackListener, this);
    }
    auto *wrapper = static_cast<wl_surface *>(wl_proxy_create_wrapper(surface));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy *>(wrapper), queue);
    frame = wl_surface_frame(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_callback_add_listener(frame, &frameListener, this);
    return true;
}

void WaylandPresentation::DropFeedback()
{
    if (feedback != nullptr) {
        wp_presentation_feedback_destroy(feedback);
        feedback = nullptr;
    }
}

void WaylandPresentation::DropFrame()
{
    if (frame != nullptr) {
        wl_callback_destroy(frame);
        frame = nullptr;
    }
}

// Qt flushes only when its event loop next waits; the commit must be at
// the compositor now.
bool WaylandPresentation::ReadUntil(std::uint32_t deadline)
{
    wl_display_flush(display);
    if (wl_display_prepare_read_queue(display, queue) != 0)
        return wl_display_dispatch_queue_pending(display, queue) >= 0;
    const auto left = static_cast<std::int32_t>(deadline - timeGetTime());
    if (left <= 0) {
        wl_display_cancel_read(display);
        return false;
    }
    pollfd fd{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&fd, 1, left) <= 0) {
        wl_display_cancel_read(display);
        return true; // the loop's next pass sees the deadline
    }
    if (wl_display_read_events(display) < 0)
        return false;
    return wl_display_dispatch_queue_pending(display, queue) >= 0;
}

} // namespace

std::unique_ptr<DisplaySync> MakeWaylandPresentation(QWidget &widget, wl_display *display)
{
    return std::make_unique<WaylandPresentation>(widget, display);
}

} // namespace zappomat
