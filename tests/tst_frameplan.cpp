// When a disc's clear is begun so that it shows on the frame nearest 500 ms
// past the disc's, against compositors of the test's own, in microseconds.
#include "frameplan.h"

#include <QTest>

#include <cstdint>
#include <optional>

using namespace zappomat;

namespace {

constexpr qint64 Lifetime = 500000;

// A compositor that shows a commit on the first frame whose deadline,
// `lead` before it, the commit met; frames at `phase` plus whole refreshes.
// Idle (refresh of its frames 0) it shows a commit `lead` after it came.
struct Compositor {
    qint64 refresh;
    qint64 phase;
    qint64 lead;
    bool idle;

    qint64 Shows(qint64 began) const
    {
        if (idle)
            return began + lead;
        const qint64 deadline = began + lead;
        const qint64 frames = (deadline - phase + refresh - 1) / refresh;
        return phase + frames * refresh;
    }
};

} // namespace

class FramePlanTest : public QObject {
    Q_OBJECT

private slots:
    // Discs begun at every phase of the refresh: each clear shows on the
    // frame nearest 500 ms past its disc's, though its timer wakes late.
    void clearShowsOnTheNearestFrame_data();
    void clearShowsOnTheNearestFrame();
    // Where the frames cannot be told, nothing is planned: the clear goes
    // when it is due.
    void nothingPlannedWithoutReports();
};

void FramePlanTest::clearShowsOnTheNearestFrame_data()
{
    QTest::addColumn<qint64>("refresh");
    QTest::addColumn<qint64>("phase");
    QTest::addColumn<qint64>("lead");
    QTest::addColumn<bool>("idle");
    QTest::addColumn<int>("stallEvery");  // idle: a disc of so many waits on a frame under way
    QTest::addColumn<qint64>("onScreen"); // the disc's time on the screen
    // Frames shown as the compositor commits the output, which takes what
    // came before it.
    QTest::newRow("60 Hz, deadline at the frame")
        << qint64(16667) << qint64(0) << qint64(300) << false << 0 << qint64(30 * 16667);
    QTest::newRow("60 Hz, other phase")
        << qint64(16667) << qint64(9000) << qint64(300) << false << 0 << qint64(30 * 16667);
    // A repaint window: composited 7 ms before the frame.
    QTest::newRow("60 Hz, deadline 7 ms ahead")
        << qint64(16667) << qint64(4000) << qint64(7000) << false << 0 << qint64(30 * 16667);
    // Composited at the frame before: shown a frame after the next one.
    QTest::newRow("60 Hz, deadline a frame ahead")
        << qint64(16667) << qint64(0) << qint64(16967) << false << 0 << qint64(30 * 16667);
    QTest::newRow("144 Hz") << qint64(6944) << qint64(1000) << qint64(300) << false << 0
                            << qint64(72 * 6944);
    QTest::newRow("144 Hz, deadline a frame ahead")
        << qint64(6944) << qint64(5000) << qint64(7244) << false << 0 << qint64(72 * 6944);
    QTest::newRow("58 Hz") << qint64(17241) << qint64(3000) << qint64(300) << false << 0
                           << qint64(29 * 17241);
    // Idle, each commit shown as it comes: the clear comes just ahead.
    QTest::newRow("idle, 60 Hz mode")
        << qint64(16667) << qint64(0) << qint64(400) << true << 0 << qint64(30 * 16667);
    // A commit that comes while a frame is under way (the pointer's) waits
    // for it; the next disc's clear is not sent ahead by that wait.
    QTest::newRow("idle, a disc in three waits on a frame")
        << qint64(16667) << qint64(0) << qint64(400) << true << 3 << qint64(30 * 16667);
}

void FramePlanTest::clearShowsOnTheNearestFrame()
{
    QFETCH(qint64, refresh);
    QFETCH(qint64, phase);
    QFETCH(qint64, lead);
    QFETCH(bool, idle);
    QFETCH(int, stallEvery);
    QFETCH(qint64, onScreen);
    const Compositor compositor{refresh, phase, lead, idle};
    FramePlan plan;
    qint64 began = 10000000;
    for (int trial = 0; trial < 40; ++trial) {
        // Discs begin at phases that walk through the refresh.
        began += 2000000 + trial * 3037;
        const bool stalls = stallEvery > 0 && trial % stallEvery == 1;
        const qint64 disc = stalls ? began + 14000 : compositor.Shows(began);
        plan.Shown(began, disc, refresh);
        const std::optional<std::int64_t> begin = plan.BeginFor(Lifetime, disc + 500);
        QVERIFY(begin.has_value());
        const qint64 late = qint64{trial % 3} * 150; // the timer's wake-up
        const qint64 clear = compositor.Shows(*begin + late);
        // Idle, the timer's lateness is the clear's: no frame takes it up.
        QVERIFY2(qAbs(clear - disc - onScreen) <= (idle ? late : 0),
                 qPrintable(QString::number(clear - disc)));
        plan.Shown(*begin + late, clear, refresh);
        began = clear;
    }
}

void FramePlanTest::nothingPlannedWithoutReports()
{
    const Compositor compositor{16667, 0, 300, false};
    const qint64 began = 10000000;
    const qint64 disc = compositor.Shows(began);
    {
        FramePlan plan; // nothing shown yet
        QVERIFY(!plan.BeginFor(Lifetime, began));
    }
    {
        FramePlan plan;
        plan.Shown(began, disc, 0); // refresh unknown
        QVERIFY(!plan.BeginFor(Lifetime, disc + 500));
    }
    {
        FramePlan plan;
        plan.Shown(began, disc, 16667);
        plan.Shown(began + 2000000, compositor.Shows(began + 2000000), 16667);
        plan.Unreported(); // the disc's showing went unreported
        QVERIFY(!plan.BeginFor(Lifetime, began + 3000000));
    }
    {
        FramePlan plan;
        plan.Shown(began, disc, 16667);
        // Too late for the frame: the clear goes when it is due.
        QVERIFY(!plan.BeginFor(Lifetime, disc + Lifetime));
    }
}

QTEST_GUILESS_MAIN(FramePlanTest)
#include "tst_frameplan.moc"
