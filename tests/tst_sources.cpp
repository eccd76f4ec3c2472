// The tick counter and the random source.
#include "randomsequence.h"
#include "systemtickcounter.h"

#include <QTest>

#include <array>
#include <time.h>

using namespace zappomat;

namespace {

std::uint64_t MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000
           + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

} // namespace

class SourcesTest : public QObject {
    Q_OBJECT

private slots:
    // The counter is the monotonic clock's milliseconds, cut to 32 bits.
    void tickCounterFollowsMonotonicClock()
    {
        const std::uint64_t before = MonotonicMs();
        const std::uint32_t tick = SystemTickCounter().timeGetTime();
        const std::uint64_t after = MonotonicMs();
        const auto lo = static_cast<std::uint32_t>(before);
        QVERIFY(static_cast<std::uint32_t>(tick - lo)
                <= static_cast<std::uint32_t>(after - before));
    }

    // Past 49.7 days of uptime the count wraps to 0 and goes on counting.
    void tickCountWrapsAtTwoToThe32Milliseconds_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<long>("nanoseconds");
        QTest::addColumn<quint32>("ticks");
        // 2^32 ms = 4294967.296 s
        QTest::newRow("start") << qint64(0) << 999999L << quint32(0);
        QTest::newRow("truncated") << qint64(1) << 999999999L << quint32(1999);
        QTest::newRow("2^31") << qint64(2147483) << 648000000L << quint32(0x80000000u);
        QTest::newRow("2^32 - 1") << qint64(4294967) << 295999999L << quint32(0xFFFFFFFFu);
        QTest::newRow("2^32") << qint64(4294967) << 296000000L << quint32(0);
        QTest::newRow("2^32 + 230") << qint64(4294967) << 526000000L << quint32(230);
        QTest::newRow("second wrap") << qint64(8589934) << 592000000L << quint32(0);
    }
    void tickCountWrapsAtTwoToThe32Milliseconds()
    {
        QFETCH(qint64, seconds);
        QFETCH(long, nanoseconds);
        QFETCH(quint32, ticks);
        timespec reading{};
        reading.tv_sec = static_cast<time_t>(seconds);
        reading.tv_nsec = nanoseconds;
        QCOMPARE(TickCount(reading), ticks);
    }

    // A press 230 ms after a disc shown just before the wrap measures 230.
    void elapsedTicksAcrossTheWrap()
    {
        const timespec disc{4294967, 100000000};
        const timespec press{4294967, 330000000};
        QCOMPARE(static_cast<std::uint32_t>(TickCount(press) - TickCount(disc)), 230u);
        QVERIFY(TickCount(press) < TickCount(disc));
    }

    // Every run draws the same values.
    void randomSequenceIsFixed()
    {
        RandomSequence a, b;
        for (int i = 0; i < 1000; ++i)
            QCOMPARE(a.NextRandom(), b.NextRandom());
    }

    // Values lie in [0, 1), never 1, and spread evenly over ten bins.
    void randomSequenceIsUniformBelowOne()
    {
        RandomSequence r;
        std::array<int, 10> bins{};
        constexpr int draws = 1000000;
        for (int i = 0; i < draws; ++i) {
            const float v = r.NextRandom();
            QVERIFY(v >= 0.0f && v < 1.0f);
            ++bins[static_cast<size_t>(v * 10)];
        }
        for (const int n : bins)
            QVERIFY2(qAbs(n - draws / 10) < draws / 100, qPrintable(QString::number(n)));
    }
};

QTEST_GUILESS_MAIN(SourcesTest)
#include "tst_sources.moc"
