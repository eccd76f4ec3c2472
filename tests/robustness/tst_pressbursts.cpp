// A person pressing as fast as they can during a test: 100 presses within
// about a second, through the window as the window system delivers them,
// every other pair within Qt's double-click interval. The second press of
// such a pair lands beyond Qt's double-click distance, so Qt delivers it
// as a press, not as a double click, which the window does not count.
// While a message is open the presses go nowhere; after three of them the
// person clicks OK. The messages, the results and the state at the end must be
// exactly what the test's rules make of the presses that got through.
#include "windowtesting.h"

#include "teststate.h"

#include <QTimer>

using namespace zappomat;
using namespace zappomat::robustness;

namespace {

constexpr int BurstPresses = 100;
const QPoint Centre(396, 286); // on the disc, below the start label
// Farther than Qt's double-click distance (5 px unless a theme says more).
const QPoint Apart(20, 0);

QString FalseReactionText(bool wrongColour, int n)
{
    return (wrongColour ? QStringLiteral(
                "Reaktion auf die falsche Farbe! Falschreaktion %1. Testabbruch bei 3!")
                        : QStringLiteral("Zu früh reagiert! Falschreaktion %1. Testabbruch bei 3!"))
        .arg(n);
}

// The rules of the test applied to presses that reach the window, one
// after the other, with no disc drawn meanwhile.
struct Expectation {
    bool running = true;
    bool discrimination = false;
    bool disc = true;
    Rgb colour = Red;
    int falseReactions = 0;
    int results = 0;
    int starts = 0;
    QStringList messages;

    void Press(int button)
    {
        if (!running) {
            if (button == 1 || button == 2) {
                running = true;
                discrimination = button == 2;
                falseReactions = 0;
                results = 0;
                ++starts;
            }
            return;
        }
        if (disc && !(discrimination && colour == Red)) {
            disc = false;
            ++results;
            return;
        }
        const bool wrongColour = disc;
        disc = false;
        if (++falseReactions == 3) {
            messages << QStringLiteral("3 falsche Reaktionen. Test wird abgebrochen!");
            running = false;
        } else {
            messages << FalseReactionText(wrongColour, falseReactions);
        }
    }
};

// Paces the presses every 10 ms. A press that may open a message is queued,
// so that the pacing goes on inside the message's own event loop; a press
// while a message is open goes at once and gets nowhere.
struct Burst {
    Burst(Form1 &form, Qt::MouseButton button) : form(form), button(button)
    {
        pace.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pace, &QTimer::timeout, [this] { Tick(); });
        pace.start(10);
    }

    void Tick()
    {
        if (QMessageBox *box = OpenMessage()) {
            if (blocked == 3 || sent >= BurstPresses) {
                seen << box->text();
                blocked = 0;
                Dismiss(box);
                return;
            }
            ++blocked;
            ++kept;
            ++sent;
            Click(form, button, Centre);
            return;
        }
        if (sent >= BurstPresses) {
            pace.stop();
            done = true;
            return;
        }
        const bool pair = ++ticks % 2 == 0;
        sent += pair ? 2 : 1;
        delivered += pair ? 2 : 1;
        QMetaObject::invokeMethod(
            &form,
            [this, pair] {
                Click(form, button, Centre);
                if (pair) {
                    // QTest spaces each click by the double-click interval;
                    // this one follows within it, yet at another place.
                    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
                    Click(form, button, Centre + Apart);
                }
            },
            Qt::QueuedConnection);
    }

    Form1 &form;
    Qt::MouseButton button;
    QTimer pace;
    int ticks = 0;
    int sent = 0;
    int blocked = 0; // since the message opened
    int kept = 0;    // from the window by any message
    int delivered = 0;
    bool done = false;
    QStringList seen;
};

} // namespace

class PressBurstsTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnAnyWarning(); }

    void burstOnADisc_data();
    void burstOnADisc();
};

void PressBurstsTest::burstOnADisc_data()
{
    QTest::addColumn<Qt::MouseButton>("start");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left, simple test") << Qt::LeftButton << Qt::LeftButton;
    QTest::newRow("right, discrimination test") << Qt::RightButton << Qt::RightButton;
    QTest::newRow("middle, simple test") << Qt::LeftButton << Qt::MiddleButton;
    QTest::newRow("back, discrimination test") << Qt::RightButton << Qt::BackButton;
    QTest::newRow("forward, simple test") << Qt::LeftButton << Qt::ForwardButton;
    QTest::newRow("right, simple test") << Qt::LeftButton << Qt::RightButton;
}

void PressBurstsTest::burstOnADisc()
{
    QFETCH(Qt::MouseButton, start);
    QFETCH(Qt::MouseButton, button);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Click(form, start, QPoint(100, 100)); // on the start label
    QCOMPARE(form.Test.State.TrialIndex, 0);
    form.Test.OnStimulusTimer();

    Expectation expected;
    expected.discrimination = start == Qt::RightButton;
    expected.colour = form.FillColour();

    Burst burst(form, button);
    QTRY_VERIFY_WITH_TIMEOUT(burst.done, 30000);
    QCoreApplication::processEvents();
    for (int i = 0; i < burst.delivered; ++i)
        expected.Press(static_cast<int>(button));

    QCOMPARE(burst.sent - burst.kept, burst.delivered);
    QCOMPARE(burst.seen, expected.messages);
    const TestState &s = form.Test.State;
    QCOMPARE(s.TrialIndex, expected.running ? expected.results : -1);
    if (expected.running) {
        QCOMPARE(s.FalseReactions, expected.falseReactions);
        QCOMPARE(s.DiscriminationMode, expected.discrimination);
        QVERIFY(!form.Label1.isVisible());
    } else {
        QVERIFY(form.Label1.isVisible());
    }
    QVERIFY(!form.Label2.isVisible());
    QVERIFY(!s.AwaitingResponse);
    QVERIFY(!OpenMessage());
    qInfo("%d presses, %d of them while a message was open; %d messages, %d tests started",
          burst.sent, burst.kept, int(burst.seen.size()), expected.starts + 1);
}

QTEST_MAIN(PressBurstsTest)
#include "tst_pressbursts.moc"
