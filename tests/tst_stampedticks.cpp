// The tick counter the window's handlers read: a press's reading is its
// input event's own time, the reading after DrawDisc the presented frame's,
// wherever such a stamp can be a moment of the counter's clock.
#include "fakeplatform.h"
#include "stampedtickcounter.h"

#include <QTest>

using namespace zappomat;
using namespace zappomat::testing;

namespace {

// The test procedure on the fakes, reading the clock through the counter.
struct Fixture {
    Fixture()
    {
        timer1.OnTick = [this] { test.OnStimulusTimer(); };
        timer2.OnTick = [this] { test.OnResponseWindowTimer(); };
        random.script = {0.0f};
        test.StartTest(1);
    }
    std::uint32_t Now() { return clock.timeGetTime(); }

    FakeClock clock;
    StampedTickCounter ticks{clock};
    FakeTimer timer2{clock};
    FakeTimer timer1{clock};
    FakeSurface surface;
    FakeLabel label1;
    FakeLabel label2;
    FakeMessageBox messages;
    FakeRandom random;
    FakeNumberFormat numbers;
    TestProcedure test{
        Controls{surface, label1, label2, timer1, timer2, messages, ticks, random, numbers}};
};

} // namespace

class StampedTicksTest : public QObject {
    Q_OBJECT

private slots:
    // When a stamp is taken for the reading, and when the clock instead.
    void stampedReading_data();
    void stampedReading();
    // The press's result ends at its event time, however late it is handled.
    void pressReadsItsEventTime_data();
    void pressReadsItsEventTime();
    // The onset is the presented frame's moment where the display reports it.
    void onsetReadsThePresentedMoment();
    // A press made between the onset and its reading counts from the onset.
    void pressBetweenOnsetAndItsReading();
    // A stamp serves one reading only.
    void stampServesTheNextReadingOnly();
    // A coarse press stamp against the same clock read as a clear showed.
    void madeByClear_data();
    void madeByClear();
};

void StampedTicksTest::stampedReading_data()
{
    QTest::addColumn<quint32>("stamp");
    QTest::addColumn<quint32>("now");
    QTest::addColumn<qint64>("last"); // -1: no reading yet
    QTest::addColumn<quint32>("reading");
    const quint32 now = 500000;
    QTest::newRow("now") << now << now << qint64(-1) << now;
    QTest::newRow("just past") << now - 3 << now << qint64(-1) << now - 3;
    QTest::newRow("oldest taken") << now - MaxStampAge << now << qint64(-1) << now - MaxStampAge;
    QTest::newRow("too old") << now - MaxStampAge - 1 << now << qint64(-1) << now;
    QTest::newRow("in the future") << now + 1 << now << qint64(-1) << now;
    QTest::newRow("another clock") << quint32(1200) << now << qint64(-1) << now;
    QTest::newRow("across the wrap") << 0xFFFFFFFEu << quint32(3) << qint64(-1) << 0xFFFFFFFEu;
    QTest::newRow("after the last reading") << now - 3 << now << qint64(now - 5) << now - 3;
    QTest::newRow("at the last reading") << now - 5 << now << qint64(now - 5) << now - 5;
    // Outside the span from the last reading to now: its arrival marks it.
    QTest::newRow("before the last reading") << now - 9 << now << qint64(now - 5) << now;
    QTest::newRow("before a last reading long ago")
        << now - 9 << now << qint64(now - 5000) << now - 9;
}

void StampedTicksTest::stampedReading()
{
    QFETCH(quint32, stamp);
    QFETCH(quint32, now);
    QFETCH(qint64, last);
    QFETCH(quint32, reading);
    const auto earlier = last < 0 ? std::nullopt
                                  : std::optional<std::uint32_t>(static_cast<std::uint32_t>(last));
    QCOMPARE(StampedReading(stamp, now, earlier), reading);
}

void StampedTicksTest::pressReadsItsEventTime_data()
{
    QTest::addColumn<int>("age"); // how long before the handling the press was made
    QTest::addColumn<int>("result");
    QTest::newRow("at the handling") << 0 << 230;
    QTest::newRow("held up 4 ms") << 4 << 226;
    QTest::newRow("stamped on another clock") << -20 << 230;
    // Made while DrawDisc waited for the display, before the onset: its
    // handling marks it.
    QTest::newRow("before the onset") << 240 << 230;
}

void StampedTicksTest::pressReadsItsEventTime()
{
    QFETCH(int, age);
    QFETCH(int, result);
    Fixture f;
    QVERIFY(f.clock.AdvanceUntil([&f] { return f.surface.DiscShowing(); }));
    f.clock.Advance(230);
    f.ticks.Stamp(f.Now() - static_cast<std::uint32_t>(age));
    f.test.OnWindowPress(1);
    QCOMPARE(f.test.State.Results[0], result);
}

void StampedTicksTest::onsetReadsThePresentedMoment()
{
    Fixture f;
    // The compositor showed the frame 3 ms before its report reached us.
    f.surface.WhileDrawing = [&f] {
        f.clock.Advance(10);
        f.ticks.Stamp(f.Now() - 3);
    };
    QVERIFY(f.clock.AdvanceUntil([&f] { return f.surface.DiscShowing(); }));
    QCOMPARE(f.test.State.StimulusTime, static_cast<std::int32_t>(f.Now() - 3));
    f.clock.Advance(230);
    f.test.OnWindowPress(1);
    QCOMPARE(f.test.State.Results[0], 233);
}

void StampedTicksTest::pressBetweenOnsetAndItsReading()
{
    Fixture f;
    // Shown at N - 3 and reported at N.
    f.surface.WhileDrawing = [&f] {
        f.clock.Advance(10);
        f.ticks.Stamp(f.Now() - 3);
    };
    QVERIFY(f.clock.AdvanceUntil([&f] { return f.surface.DiscShowing(); }));
    // Pressed at N - 1, read 5 ms later.
    const std::uint32_t pressed = f.Now() - 1;
    f.clock.Advance(5);
    f.ticks.Stamp(pressed);
    f.test.OnWindowPress(1);
    QCOMPARE(f.test.State.Results[0], 2);
}

void StampedTicksTest::stampServesTheNextReadingOnly()
{
    FakeClock clock;
    StampedTickCounter ticks(clock);
    ticks.Stamp(clock.timeGetTime() - 4);
    QCOMPARE(ticks.timeGetTime(), clock.timeGetTime() - 4);
    QCOMPARE(ticks.timeGetTime(), clock.timeGetTime());
    ticks.Stamp(clock.timeGetTime() - 4);
    ticks.Unstamp();
    QCOMPARE(ticks.timeGetTime(), clock.timeGetTime());
}

void StampedTicksTest::madeByClear_data()
{
    QTest::addColumn<quint32>("press");
    QTest::addColumn<quint32>("clear");
    QTest::addColumn<bool>("madeByIt");
    QTest::newRow("stamped before") << 10'000u << 10'016u << true;
    QTest::newRow("the same tick: perhaps before") << 10'016u << 10'016u << true;
    QTest::newRow("stamped after") << 10'017u << 10'016u << false;
    QTest::newRow("waited a second") << 9'016u << 10'016u << true;
    QTest::newRow("older: no press of this clear's") << 9'015u << 10'016u << false;
    QTest::newRow("across the wrap") << 0xFFFF'FFF0u << 5u << true;
    QTest::newRow("after, across the wrap") << 5u << 0xFFFF'FFF0u << false;
}

void StampedTicksTest::madeByClear()
{
    QFETCH(quint32, press);
    QFETCH(quint32, clear);
    QFETCH(bool, madeByIt);
    constexpr std::uint32_t shown = 123'456;
    QCOMPARE(MadeByClear(press, clear, shown), madeByIt ? std::optional(shown) : std::nullopt);
}

QTEST_GUILESS_MAIN(StampedTicksTest)
#include "tst_stampedticks.moc"
