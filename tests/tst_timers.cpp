// The precise timers' rules, checked by the order of ticks rather than by
// how late they come: a marker timer ticks well between the two outcomes.
#include "precisetimer.h"
#include "systemtickcounter.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <string>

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

QTEST_GUILESS_MAIN(TimersTest)
#include "tst_timers.moc"
