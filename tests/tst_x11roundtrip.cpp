// The disc's reading on an X server comes only once the server has drawn
// the disc. Another client holds the server (a grab) across the disc's
// onset for 300 ms, and a press follows as soon as it lets go: the result
// must hold no part of that time. Runs on an X server of its own
// (onxvfb.sh).
#include "form1.h"
#include "systemtickcounter.h"

#include <QGuiApplication>
#include <QTest>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

using namespace zappomat;

namespace {

// Holds the server from a connection of its own for 300 ms, from the
// moment the watched widget next paints: then the paint's image is on its
// way, and the server draws it only once it lets go. Before the paint Qt
// waits for the server itself.
class ServerHold : public QObject {
public:
    explicit ServerHold(QWidget &widget) : other(xcb_connect(nullptr, nullptr))
    {
        widget.installEventFilter(this);
    }
    ~ServerHold() override
    {
        if (holder.joinable())
            holder.join();
        xcb_disconnect(other);
    }
    ServerHold(const ServerHold &) = delete;
    ServerHold &operator=(const ServerHold &) = delete;

    bool Connected() const { return xcb_connection_has_error(other) == 0; }
    void Arm() { armed = true; }
    // The tick reading just before the server was let go.
    std::uint32_t Released()
    {
        holder.join();
        return released;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (!armed || event->type() != QEvent::Paint)
            return false;
        armed = false;
        xcb_grab_server(other);
        // Answered: the grab is in force.
        std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        holder = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            released = timeGetTime();
            xcb_ungrab_server(other);
            xcb_flush(other);
        });
        return false;
    }

private:
    xcb_connection_t *other;
    bool armed = false;
    std::thread holder;
    std::uint32_t released = 0;
};

} // namespace

class X11RoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void heldServerIsNotCounted();
};

void X11RoundTripTest::heldServerIsNotCounted()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Test.StartTest(1);
    // The test brings the disc and the press itself.
    form.Timer1.SetActive(false);
    form.Timer2.SetActive(false);
    ServerHold hold(form);
    QVERIFY(hold.Connected());

    hold.Arm();
    form.Test.OnStimulusTimer();
    const std::uint32_t released = hold.Released();
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(396, 286));
    const std::uint32_t pressedBy = timeGetTime();

    QCOMPARE(int(form.Test.State.TrialIndex), 1);
    // Unsigned differences of tick readings: right across the counter's wrap.
    const auto shown = static_cast<std::uint32_t>(form.Test.State.StimulusTime);
    QVERIFY2(static_cast<std::int32_t>(shown - released) >= 0,
             qPrintable(QStringLiteral("disc read %1 ms before the server let go")
                            .arg(static_cast<std::int32_t>(released - shown))));
    QVERIFY2(static_cast<std::uint32_t>(form.Test.State.Results[0]) <= pressedBy - released,
             qPrintable(QStringLiteral("result %1 ms, press %2 ms after the server let go")
                            .arg(form.Test.State.Results[0])
                            .arg(pressedBy - released)));
}

QTEST_MAIN(X11RoundTripTest)
#include "tst_x11roundtrip.moc"
