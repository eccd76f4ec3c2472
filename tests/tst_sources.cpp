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
