#include "x11framesync.h"

#include "frameplan.h"
#include "framereport.h"
#include "systemtickcounter.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QtGui/private/qtx11extras_p.h>

#include <xcb/sync.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <time.h>
#include <utility>
#include <vector>

namespace zappomat {

namespace {

// Longest wait for the window manager's answer: a 60 Hz frame for the
// compositor to take the frame up, another for it to reach the screen, and
// a little more. mutter answers a covered window only after six frames;
// such a disc counts as shown once the server had it.
constexpr auto WaitBound = std::chrono::milliseconds(40);
// How often the wait looks into Qt's queue: the answer's moment is its own,
// so this bounds only the arrival reading that stands in for a doubtful one.
constexpr long LookNanoseconds = 100000;

struct Atoms {
    xcb_atom_t supportingWmCheck;
    xcb_atom_t supported;
    xcb_atom_t frameDrawn;
    xcb_atom_t frameTimings;
    xcb_atom_t syncRequestCounter;
    xcb_atom_t compositingManager;
};

// All names in one round trip.
Atoms InternAtoms(xcb_connection_t *connection)
{
    const std::string manager = "_NET_WM_CM_S" + std::to_string(QX11Info::appScreen());
    const std::array<const char *, 6> names{"_NET_SUPPORTING_WM_CHECK",     "_NET_SUPPORTED",
                                            "_NET_WM_FRAME_DRAWN",          "_NET_WM_FRAME_TIMINGS",
                                            "_NET_WM_SYNC_REQUEST_COUNTER", manager.c_str()};
    std::array<xcb_intern_atom_cookie_t, names.size()> cookies{};
    for (std::size_t i = 0; i < names.size(); ++i)
        cookies[i] = xcb_intern_atom(connection, 0,
                                     static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
    std::array<xcb_atom_t, names.size()> atoms{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
        atoms[i] = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
    }
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5]};
}

// A property of 32-bit values of `type`; empty if it is missing or other,
// or the window is gone.
std::vector<std::uint32_t> Property(xcb_connection_t *connection, xcb_window_t window,
                                    xcb_atom_t property, xcb_atom_t type)
{
    xcb_generic_error_t *error = nullptr;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), &error);
    std::free(error); // taken here, so that Qt does not report it
    std::vector<std::uint32_t> values;
    if (reply != nullptr && reply->type == type && reply->format == 32) {
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

std::uint64_t Join(std::uint32_t low, std::uint32_t high)
{
    return (std::uint64_t{high} << 32u) | low;
}

xcb_sync_int64_t SyncValue(std::uint64_t value)
{
    return {static_cast<std::int32_t>(value >> 32u), static_cast<std::uint32_t>(value)};
}

class X11FrameSync : public QObject, public DisplaySync, public QAbstractNativeEventFilter {
public:
    X11FrameSync(QWidget &widget, xcb_connection_t *connection);
    ~X11FrameSync() override;
    X11FrameSync(const X11FrameSync &) = delete;
    X11FrameSync &operator=(const X11FrameSync &) = delete;

    void BeforeRepaint() override;
    std::optional<std::uint32_t> WaitUntilShown() override;
    void SendRepaint() override;
    std::optional<std::int64_t> RepaintBeginFor(std::int64_t after) override
    {
        return plan.BeginFor(after, MonotonicMicros());
    }
    void NextRepaintIsTimed() override { timed = true; }
    // As on a bare server: the clock, read in the handler.
    bool PressesCarryTheirTime() const override { return false; }
    bool PressTimesOnTickClock() const override { return true; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;

private:
    void Attach();
    void SetCounter(std::uint64_t to);
    void EndFrame();
    void Learn(const FrameReport &answers, std::uint32_t ended);
    static bool Look(xcb_generic_event_t *event, void *self);

    QWidget &widget;
    xcb_connection_t *connection;
    Atoms atoms;
    std::uint8_t alarmNotify;
    // The window's second counter, the extended one.
    xcb_sync_counter_t counter;
    // Its value: even between frames, odd during one.
    std::uint64_t value = 0;
    // The window it serves, and the alarm on Qt's counter there.
    xcb_window_t window = XCB_NONE;
    xcb_sync_alarm_t alarm = XCB_NONE;
    std::uint32_t repaintBegan = 0;
    std::int64_t beganMicros = 0;
    FramePlan plan;
    bool timed = false;
    // The wait's report while it looks into the queue.
    FrameReport *report = nullptr;
    // The window manager left a frame unanswered: later waits end once the
    // server has the repaint, until an answer comes again.
    bool silent = false;
};

X11FrameSync::X11FrameSync(QWidget &widget, xcb_connection_t *connection)
    : widget(widget), connection(connection), atoms(InternAtoms(connection)),
      alarmNotify(static_cast<std::uint8_t>(
          xcb_get_extension_data(connection, &xcb_sync_id)->first_event + XCB_SYNC_ALARM_NOTIFY)),
      counter(xcb_generate_id(connection))
{
    // Even: the window manager reads the counter's first value as a
    // finished frame.
    xcb_sync_create_counter(connection, counter, SyncValue(value));
    qApp->installNativeEventFilter(this);
    // The counters go on the window before it is mapped, when Qt has made it.
    widget.installEventFilter(this);
    if (widget.testAttribute(Qt::WA_WState_Created))
        Attach();
}

X11FrameSync::~X11FrameSync()
{
    qApp->removeNativeEventFilter(this);
}

void X11FrameSync::Attach()
{
    const auto id = static_cast<xcb_window_t>(widget.internalWinId());
    if (id == XCB_NONE || id == window)
        return;
    // Qt puts its own counter there, where it has SYNC.
    const std::vector<std::uint32_t> counters = Property(connection, id, atoms.syncRequestCounter,
                                                         XCB_ATOM_CARDINAL);
    if (counters.size() != 1)
        return;
    if (alarm != XCB_NONE)
        xcb_sync_destroy_alarm(connection, alarm);
    alarm = xcb_generate_id(connection);
    // An event each time Qt's counter grows: Qt has answered a sync request.
    xcb_sync_create_alarm_value_list_t trigger{};
    trigger.counter = counters[0];
    trigger.valueType = XCB_SYNC_VALUETYPE_RELATIVE;
    trigger.value = SyncValue(1);
    trigger.testType = XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON;
    trigger.delta = SyncValue(1);
    trigger.events = 1;
    xcb_sync_create_alarm_aux(connection, alarm,
                              XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE | XCB_SYNC_CA_VALUE
                                  | XCB_SYNC_CA_TEST_TYPE | XCB_SYNC_CA_DELTA | XCB_SYNC_CA_EVENTS,
                              &trigger);
    const std::array<std::uint32_t, 2> both{counters[0], counter};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms.syncRequestCounter,
                        XCB_ATOM_CARDINAL, 32, both.size(), both.data());
    xcb_flush(connection);
    window = id;
}

void X11FrameSync::SetCounter(std::uint64_t to)
{
    value = to;
    xcb_sync_set_counter(connection, counter, SyncValue(value));
}

void X11FrameSync::BeforeRepaint()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    beganMicros = MonotonicMicros(now);
    repaintBegan = TickCount(now);
    // Goes out with the repaint's image, ahead of it.
    if (window != XCB_NONE && (value & 1u) == 0)
        SetCounter(value + 1);
}

// The next even value: a frame's end, which the window manager answers.
void X11FrameSync::EndFrame()
{
    if (window != XCB_NONE && (value & 1u) != 0)
        SetCounter(value + 1);
}

void X11FrameSync::SendRepaint()
{
    EndFrame();
    xcb_flush(connection);
}

std::optional<std::uint32_t> X11FrameSync::WaitUntilShown()
{
    EndFrame();
    // The round trip's reply comes once the server has the repaint.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (window == XCB_NONE)
        return std::nullopt;
    const std::uint32_t serverHad = timeGetTime();
    FrameReport answers(value);
    if (!silent) {
        report = &answers;
        const auto deadline = std::chrono::steady_clock::now() + WaitBound;
        for (;;) {
            QX11Info::peekEventQueue(&X11FrameSync::Look, this);
            if (answers.Complete())
                break;
            if (std::chrono::steady_clock::now() >= deadline) {
                silent = !answers.HasDrawn();
                break;
            }
            const timespec pause{0, LookNanoseconds};
            clock_nanosleep(CLOCK_MONOTONIC, 0, &pause, nullptr);
        }
        report = nullptr;
    }
    const std::uint32_t ended = timeGetTime();
    if (std::exchange(timed, false))
        Learn(answers, ended);
    return answers.Onset(repaintBegan, ended, serverHad);
}

// What the frame's report tells of the window manager's frames: where it
// came, when the frame was shown to the microsecond, and the refresh.
void X11FrameSync::Learn(const FrameReport &answers, std::uint32_t ended)
{
    const std::optional<ServerMicros> shown = answers.Shown(repaintBegan, ended);
    if (!shown) {
        plan.Unreported();
        return;
    }
    const std::int64_t moment = beganMicros - beganMicros % 1000
                                + std::int64_t{TicksOf(*shown) - repaintBegan} * 1000
                                + static_cast<std::int64_t>(*shown % 1000);
    std::int64_t refresh = answers.Refresh();
    if (refresh == 0) {
        const QScreen *screen = widget.screen();
        const qreal hertz = screen != nullptr ? screen->refreshRate() : 0;
        refresh = hertz > 1 ? static_cast<std::int64_t>(1e6 / hertz) : 0;
    }
    plan.Shown(beganMicros, moment, refresh);
}

// Sees each event in Qt's queue, which keeps it for Qt to handle later.
bool X11FrameSync::Look(xcb_generic_event_t *event, void *self)
{
    auto *sync = static_cast<X11FrameSync *>(self);
    if ((event->response_type & 0x7Fu) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
    if (message->window != sync->window || message->format != 32)
        return false;
    const std::uint32_t *data = message->data.data32;
    const std::uint64_t frame = Join(data[0], data[1]);
    if (message->type == sync->atoms.frameDrawn)
        sync->report->Drawn(frame, Join(data[2], data[3]), timeGetTime());
    else if (message->type == sync->atoms.frameTimings)
        sync->report->Timings(frame, static_cast<std::int32_t>(data[2]), data[3]);
    return false;
}

bool X11FrameSync::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::WinIdChange)
        Attach();
    return false;
}

bool X11FrameSync::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || window == XCB_NONE)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const auto type = static_cast<std::uint8_t>(event->response_type & 0x7Fu);
    if (type == XCB_CLIENT_MESSAGE) {
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if (client->window != window
            || (client->type != atoms.frameDrawn && client->type != atoms.frameTimings))
            return false;
        if (client->type == atoms.frameDrawn)
            silent = false;
        return true; // this window's reports are ours alone; Qt would warn of them
    }
    if (type == alarmNotify) {
        const auto *notify = static_cast<const xcb_sync_alarm_notify_event_t *>(message);
        if (notify->alarm != alarm)
            return false;
        // Qt's answer to a sync request, the value that the window manager
        // waits for: odd would hold the window, so the next even one.
        const std::uint64_t answer = Join(notify->counter_value.lo,
                                          static_cast<std::uint32_t>(notify->counter_value.hi));
        const std::uint64_t even = answer + (answer & 1u);
        if (notify->state == XCB_SYNC_ALARMSTATE_ACTIVE && even > value) {
            SetCounter(even);
            xcb_flush(connection);
        }
        return true;
    }
    return false;
}

} // namespace

bool WindowManagerReportsFrames(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *sync = xcb_get_extension_data(connection, &xcb_sync_id);
    if (sync == nullptr || sync->present == 0)
        return false;
    const Atoms atoms = InternAtoms(connection);
    xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atoms.compositingManager), nullptr);
    const bool composited = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    if (!composited)
        return false;
    // A live window manager names its check window on the root and on itself.
    const auto root = static_cast<xcb_window_t>(QX11Info::appRootWindow());
    const std::vector<std::uint32_t> check = Property(connection, root, atoms.supportingWmCheck,
                                                      XCB_ATOM_WINDOW);
    if (check.size() != 1
        || Property(connection, check[0], atoms.supportingWmCheck, XCB_ATOM_WINDOW) != check)
        return false;
    const std::vector<std::uint32_t> supported = Property(connection, root, atoms.supported,
                                                          XCB_ATOM_ATOM);
    return std::find(supported.begin(), supported.end(), atoms.frameDrawn) != supported.end();
}

std::unique_ptr<DisplaySync> MakeX11FrameSync(QWidget &widget, xcb_connection_t *connection)
{
    return std::make_unique<X11FrameSync>(widget, connection);
}

} // namespace zappomat
