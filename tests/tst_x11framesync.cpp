// The display wait on an X server whose window manager reports its frames,
// against a window manager of the test's own: which moment stands for the
// disc, given when and what the window manager answers. Under mutter on
// Xvfb the presentation offset is 0 (no display to present on) and the
// report arrives within a millisecond of its frame time, so neither shows
// in an end-to-end run there. Nor does a press's time: on Xvfb the
// server's time is the tick count's clock, and a press stamped with it
// reads the same millisecond as the handler's reading, give or take the
// press's way to the program. Runs on an X server of its own (onxvfb.sh).
#include "displaysyncchoice.h"
#include "x11atom.h"

#include <QAbstractNativeEventFilter>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <xcb/sync.h>
#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

using namespace zappomat;

namespace {

std::int64_t Microseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000 + now.tv_nsec / 1000;
}

// How the window manager answers the next frame, in microseconds after it
// saw the frame's end (the counter's even value).
struct Answer {
    int after = 5000;     // the reports are sent
    int frameTime = 1000; // the frame time they carry
    int offset = 2000;    // the presentation offset, after the frame time
};

// The last frame whose frame-drawn report the event loop handed on;
// installed after the wait's own filter, so that it sees them first.
class DrawnReports : public QAbstractNativeEventFilter {
public:
    explicit DrawnReports(xcb_atom_t drawn) : drawn(drawn) {}
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *event = static_cast<const xcb_client_message_event_t *>(message);
        if ((event->response_type & 0x7Fu) == XCB_CLIENT_MESSAGE && event->type == drawn)
            frame = event->data.data32[0];
        return false;
    }
    std::uint32_t frame = 0;

private:
    xcb_atom_t drawn;
};

// A compositing window manager as far as the frame reports go: it owns
// _NET_WM_CM_S0, names its check window, lists _NET_WM_FRAME_DRAWN, and
// answers each frame of the watched window with _NET_WM_FRAME_DRAWN and
// _NET_WM_FRAME_TIMINGS, from a thread and a connection of its own.
class FakeWindowManager {
public:
    FakeWindowManager() : connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t root = screen->root;
        const xcb_window_t check = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, check, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t checkAtom = InternAtom(connection, "_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t on : {root, check})
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, on, checkAtom, XCB_ATOM_WINDOW,
                                32, 1, &check);
        drawn = InternAtom(connection, "_NET_WM_FRAME_DRAWN");
        timings = InternAtom(connection, "_NET_WM_FRAME_TIMINGS");
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root,
                            InternAtom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1, &drawn);
        xcb_set_selection_owner(connection, check, InternAtom(connection, "_NET_WM_CM_S0"),
                                XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    ~FakeWindowManager()
    {
        running = false;
        if (thread.joinable())
            thread.join();
        xcb_disconnect(connection);
    }
    FakeWindowManager(const FakeWindowManager &) = delete;
    FakeWindowManager &operator=(const FakeWindowManager &) = delete;

    // Starts answering the frames of `window`, whose second sync counter
    // the program's wait sets.
    bool Watch(xcb_window_t window)
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, window,
                             InternAtom(connection, "_NET_WM_SYNC_REQUEST_COUNTER"),
                             XCB_ATOM_CARDINAL, 0, 2),
            nullptr);
        const bool two = reply != nullptr && xcb_get_property_value_length(reply) == 8;
        if (two)
            counter = static_cast<const std::uint32_t *>(xcb_get_property_value(reply))[1];
        std::free(reply);
        if (!two)
            return false;
        client = window;
        thread = std::thread([this] { Run(); });
        return true;
    }

    void AnswerNext(Answer answer)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        next = answer;
        expected.reset();
    }
    // The tick count that the answer to the last frame names as its onset.
    std::optional<std::uint32_t> Expected()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return expected;
    }
    // The low 32 bits of the last frame answered.
    std::uint32_t Frame()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return frame;
    }
    xcb_atom_t DrawnAtom() const { return drawn; }

private:
    void Run()
    {
        std::uint64_t answered = 0;
        while (running) {
            xcb_sync_query_counter_reply_t *reply =
                xcb_sync_query_counter_reply(connection,
                                             xcb_sync_query_counter(connection, counter), nullptr);
            const std::uint64_t value = reply != nullptr
                                            ? (std::uint64_t(std::uint32_t(reply->counter_value.hi))
                                               << 32u)
                                                  | reply->counter_value.lo
                                            : 0;
            std::free(reply);
            if (value > answered && (value & 1u) == 0) {
                answered = value;
                Respond(value, Microseconds());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    void Respond(std::uint64_t frame, std::int64_t seen)
    {
        Answer answer;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            answer = next;
            this->frame = static_cast<std::uint32_t>(frame);
            const std::int64_t shown = seen + answer.frameTime + answer.offset;
            expected = static_cast<std::uint32_t>(shown / 1000);
        }
        std::this_thread::sleep_until(std::chrono::steady_clock::now()
                                      + std::chrono::microseconds(answer.after));
        const auto time = static_cast<std::uint64_t>(seen + answer.frameTime);
        Send(drawn, {std::uint32_t(frame), std::uint32_t(frame >> 32u), std::uint32_t(time),
                     std::uint32_t(time >> 32u), 0});
        Send(timings, {std::uint32_t(frame), std::uint32_t(frame >> 32u),
                       static_cast<std::uint32_t>(answer.offset), 16667, 0});
        xcb_flush(connection);
    }

    void Send(xcb_atom_t type, const std::array<std::uint32_t, 5> &data)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = client;
        message.type = type;
        std::memcpy(message.data.data32, data.data(), sizeof message.data.data32);
        // To the window's own client, as a window manager sends them.
        xcb_send_event(connection, 0, client, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&message));
    }

    xcb_connection_t *connection;
    xcb_atom_t drawn = XCB_ATOM_NONE;
    xcb_atom_t timings = XCB_ATOM_NONE;
    xcb_window_t client = XCB_NONE;
    xcb_sync_counter_t counter = XCB_NONE;
    std::thread thread;
    std::atomic<bool> running{true};
    std::mutex mutex;
    Answer next;
    std::optional<std::uint32_t> expected;
    std::uint32_t frame = 0;
};

class Painted : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::yellow); }
};

// One repaint through the wait, as the surface draws a disc.
std::optional<std::uint32_t> Repaint(QWidget &widget, DisplaySync &sync)
{
    sync.BeforeRepaint();
    widget.repaint();
    return sync.WaitUntilShown();
}

} // namespace

class X11FrameSyncTest : public QObject {
    Q_OBJECT

private slots:
    // The window manager's answer stands: the frame time plus the presentation
    // offset, not the answer's arrival, nor the moment the server had the
    // repaint.
    void reportedFrameStands();
    // A frame left unanswered past the bound makes the next waits short,
    // until an answer comes again; then the reports stand again.
    void answersAgainAfterSilence();

private:
    Painted widget;
    std::optional<FakeWindowManager> manager;
    std::unique_ptr<DisplaySync> sync;
    std::optional<DrawnReports> reports;

    void ShowUnderManager();
};

void X11FrameSyncTest::ShowUnderManager()
{
    if (sync)
        return;
    manager.emplace();
    widget.resize(200, 200);
    sync = MakeDisplaySync(widget);
    reports.emplace(manager->DrawnAtom());
    qApp->installNativeEventFilter(&*reports);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QVERIFY2(manager->Watch(static_cast<xcb_window_t>(widget.winId())),
             "the window carries no second sync counter");
}

void X11FrameSyncTest::reportedFrameStands()
{
    ShowUnderManager();
    for (int i = 0; i < 3; ++i) {
        manager->AnswerNext({});
        const std::optional<std::uint32_t> onset = Repaint(widget, *sync);
        QVERIFY(manager->Expected());
        QCOMPARE(onset, manager->Expected());
    }
}

void X11FrameSyncTest::answersAgainAfterSilence()
{
    ShowUnderManager();
    // Later than the wait's bound.
    manager->AnswerNext({120'000, 1000, 0});
    Repaint(widget, *sync);
    // The late answer reaches the window through the event loop.
    QTRY_COMPARE(reports->frame, manager->Frame());
    manager->AnswerNext({});
    const std::optional<std::uint32_t> onset = Repaint(widget, *sync);
    QCOMPARE(onset, manager->Expected());
}

QTEST_MAIN(X11FrameSyncTest)
#include "tst_x11framesync.moc"
