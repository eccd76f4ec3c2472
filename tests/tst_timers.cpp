// The precise timers' rules, checked by the order of ticks rather than by
// how late they come: a marker timer ticks well between the two outcomes.
// Only the response window's end is checked to its millisecond, in a loop
// that looks without pause.
#include "precisetimer.h"
#include "systemtickcounter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <thread>

using namespace zappomat;

namespace {

// Runs an event loop until the marker has ticked; returns the ticks in order.
struct Race {
    Race()
    {
        timer.OnTick = [this] { ticks += 'T'; };
        marker.OnTick = [this] {
            ticks += 'M';
            marker.SetPeriod(0);
            loop.quit();
        };
    }

    std::string Run(int markerPeriod)
    {
        marker.SetPeriod(markerPeriod);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
        return ticks;
    }

    void At(int ms, const std::function<void()> &action)
    {
        QTimer::singleShot(ms, Qt::PreciseTimer, &loop, action);
    }

    PreciseTimer timer;
    PreciseTimer marker;
    QEventLoop loop;
    std::string ticks;
};

} // namespace

class TimersTest : public QObject {
    Q_OBJECT

private slots:
    // The design values: period 0, active, not ticking.
    void startsStoppedAndActive();
    // It ticks every period until stopped.
    void ticksRepeatedly();
    // Writing the period again restarts the countdown from that moment.
    void writingPeriodRestarts();
    // Period 0 stops it.
    void periodZeroStops();
    // An inactive timer never ticks, whatever its period.
    void inactiveNeverTicks();
    // Switching it on restarts the countdown.
    void switchingOnRestarts();
    // A period counts from the moment CountFrom names, where that is just past.
    void countsFromAMomentJustPast_data();
    void countsFromAMomentJustPast();
    // A window counted from a moment ends as the tick count reaches moment
    // + period: not a millisecond before, nor one after.
    void windowEndsOnItsMillisecond();
    // A timer stopped by another's tick, both due at once, does not tick.
    void stoppedWhileDueNeverTicks();
};

void TimersTest::startsStoppedAndActive()
{
    Race r;
    QCOMPARE(r.timer.Period(), 0);
    QVERIFY(r.timer.Active());
    QCOMPARE(r.Run(300), std::string("M"));
}

void TimersTest::ticksRepeatedly()
{
    Race r;
    r.timer.SetPeriod(100);
    QCOMPARE(r.Run(450), std::string("TTTTM")); // at 100, 200, 300, 400
}

void TimersTest::writingPeriodRestarts()
{
    Race r;
    r.timer.SetPeriod(400);
    r.At(200, [&] { r.timer.SetPeriod(400); }); // now due at 600, not 400
    QCOMPARE(r.Run(500), std::string("M"));
}

void TimersTest::periodZeroStops()
{
    Race r;
    r.timer.SetPeriod(100);
    r.At(250, [&] { r.timer.SetPeriod(0); });
    QCOMPARE(r.Run(600), std::string("TTM"));
}

void TimersTest::inactiveNeverTicks()
{
    Race r;
    r.timer.SetActive(false);
    r.timer.SetPeriod(50);
    r.At(100, [&] { r.timer.SetPeriod(60); });
    QCOMPARE(r.Run(400), std::string("M"));
    QVERIFY(!r.timer.Active());
}

void TimersTest::switchingOnRestarts()
{
    Race r;
    r.timer.SetPeriod(300);
    r.At(100, [&] { r.timer.SetActive(false); });
    r.At(200, [&] { r.timer.SetActive(true); }); // now due at 500, not 300
    QCOMPARE(r.Run(400), std::string("M"));
    QCOMPARE(r.timer.Period(), 300);
}

void TimersTest::countsFromAMomentJustPast_data()
{
    QTest::addColumn<int>("age"); // of the moment CountFrom names, ms; -1: none
    QTest::addColumn<QString>("ticks");
    QTest::newRow("400 ms ago: due in 100") << 400 << "TM";
    // Also on a machine that was suspended, whose boot clock is ahead.
    QTest::newRow("100 ms ago: due in 400") << 100 << "M";
    QTest::newRow("none: due in 500") << -1 << "M";
    // Older than the period: no moment the last reading marked.
    QTest::newRow("600 ms ago: due in 500") << 600 << "M";
}

void TimersTest::countsFromAMomentJustPast()
{
    QFETCH(int, age);
    QFETCH(QString, ticks);
    Race r;
    int asked = 0;
    r.timer.CountFrom = [&]() -> std::optional<std::uint32_t> {
        ++asked;
        if (age < 0)
            return std::nullopt;
        return timeGetTime() - static_cast<std::uint32_t>(age);
    };
    r.timer.SetPeriod(500);
    QCOMPARE(r.Run(300), ticks.toStdString());
    QCOMPARE(asked, 1);
    // Stopping asks for no moment.
    r.timer.SetPeriod(0);
    QCOMPARE(asked, 1);
}

namespace {

// CLOCK_MONOTONIC, the tick count's clock, to the nanosecond.
std::int64_t Nanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

} // namespace

void TimersTest::windowEndsOnItsMillisecond()
{
    // The loop is driven without pause: a wait between its looks, as
    // QTest's own waits make, would hide a millisecond. Only a look that
    // began half a millisecond past the end must see the tick; the kernel
    // marks an expired timerfd readable within microseconds.
    constexpr int Period = 500;
    for (int round = 0; round < 3; ++round) {
        PreciseTimer timer;
        const std::int64_t originMs = Nanoseconds() / 1'000'000;
        const auto origin = static_cast<std::uint32_t>(originMs);
        timer.CountFrom = [origin] { return std::optional<std::uint32_t>(origin); };
        std::optional<std::uint32_t> tickRead;
        timer.OnTick = [&] { tickRead = timeGetTime(); };
        timer.SetPeriod(Period);
        const std::int64_t endNs = (originMs + Period) * 1'000'000;
        // The clock just before the last look at the loop that found no tick.
        std::int64_t emptyLook = 0;
        for (;;) {
            const std::int64_t look = Nanoseconds();
            QCoreApplication::processEvents();
            if (tickRead)
                break;
            if (look > endNs + 1'000'000'000)
                QFAIL("no tick a second after the window's end");
            emptyLook = look;
        }
        QVERIFY2(*tickRead - origin >= static_cast<std::uint32_t>(Period),
                 qPrintable(QStringLiteral("ticked at origin + %1 ms").arg(*tickRead - origin)));
        // Half a millisecond past the end the expiry is due beyond doubt.
        QVERIFY2(emptyLook < endNs + 500'000,
                 qPrintable(QStringLiteral("no tick yet %1 us past the end")
                                .arg((emptyLook - endNs) / 1000)));
    }
}

void TimersTest::stoppedWhileDueNeverTicks()
{
    Race r;
    PreciseTimer other;
    // Whichever the loop hands on first stops both.
    const auto stopBoth = [&](char name) {
        r.ticks += name;
        r.timer.SetPeriod(0);
        other.SetPeriod(0);
    };
    r.timer.OnTick = [&] { stopBoth('T'); };
    other.OnTick = [&] { stopBoth('O'); };
    r.timer.SetPeriod(20);
    other.SetPeriod(20);
    // Both are due before the loop looks.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::string ticks = r.Run(200);
    QVERIFY2(ticks == "TM" || ticks == "OM", ticks.c_str());
}

QTEST_GUILESS_MAIN(TimersTest)
#include "tst_timers.moc"
