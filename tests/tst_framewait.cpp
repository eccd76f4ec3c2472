// What a Wayland compositor's reports of a commit tell: when the wait for
// them is over, and which moment, on which clock, is the disc's onset.
#include "clockmapping.h"
#include "framewait.h"
#include "systemtickcounter.h"

#include <QTest>

#include <cstdint>
#include <string>

using namespace zappomat;

namespace {

constexpr qint64 Ms = 1000000; // nanoseconds

// A moment of CLOCK_MONOTONIC in nanoseconds, as the compositor's clock
// reads it when CLOCK_MONOTONIC is `offset` ahead of that clock.
timespec OnClock(std::int64_t monotonic, std::int64_t offset)
{
    return Shifted(timespec{}, monotonic - offset);
}

// One commit, in tick counts (CLOCK_MONOTONIC ms): the repaint began at
// 500000; the compositor made the frame at 500002 (its frame callback's
// time) and presented it a frame later, at 500018.4; the report reached
// us at 500018.6, where the wait ended.
constexpr qint64 Began = 500000, Made = 500002, Presented = 500018 * Ms + 400000, Ended = 500018;

} // namespace

class FrameWaitTest : public QObject {
    Q_OBJECT

private slots:
    // The onset for every clock a compositor may announce and every order
    // of reports: a presented moment mapped to the tick counter's clock; a
    // callback's time only on that clock; nothing outside the wait's span.
    void shownMoment_data();
    void shownMoment();
    // Which reports end the wait, given what the compositor answered before.
    void waitEnds_data();
    void waitEnds();
    // Input events' times count only where the announced clock is the tick
    // counter's: KWin's fake input, with no presentation protocol, stamps
    // presses on another.
    void inputTimes_data();
    void inputTimes();
    // The offset between two clocks, read here, maps one's now to the other's.
    void clockOffsets_data();
    void clockOffsets();
};

void FrameWaitTest::shownMoment_data()
{
    QTest::addColumn<int>("clock");
    QTest::addColumn<qint64>("offset"); // CLOCK_MONOTONIC ahead of it, ns
    // c callback, p presented, d discarded; C, P the same 40 ms out of the span.
    QTest::addColumn<QString>("events");
    QTest::addColumn<qint64>("onset"); // -1: nothing; the wait's end marks it
    const struct {
        const char *name;
        clockid_t clock;
        std::int64_t offset;
    } clocks[] = {
        {"MONOTONIC", CLOCK_MONOTONIC, 0},
        // weston's headless output; here the raw clock ran 103.8 ms behind.
        {"MONOTONIC_RAW", CLOCK_MONOTONIC_RAW, 103800000},
        // Just booted: the two clocks have not drifted apart yet.
        {"MONOTONIC_RAW, just booted", CLOCK_MONOTONIC_RAW, 300000},
        {"REALTIME", CLOCK_REALTIME, -1766000000000000000},
        {"BOOTTIME, after a suspend", CLOCK_BOOTTIME, -5000 * Ms},
    };
    for (const auto &c : clocks) {
        const bool ours = c.clock == CLOCK_MONOTONIC;
        const auto row = [&](const char *order, const char *events, qint64 onset) {
            QTest::newRow((std::string(c.name) + ": " + order).c_str())
                << static_cast<int>(c.clock) << qint64(c.offset) << events << onset;
        };
        row("callback then presented", "cp", Ended);
        row("presented only", "p", Ended);
        row("callback only", "c", ours ? Made : -1);
        row("discarded then callback", "dc", ours ? Made : -1);
        row("nothing", "", -1);
    }
    // Outside the wait's span: a presented moment after it ended, a
    // callback's time before the repaint began.
    QTest::newRow("MONOTONIC: presented after the wait")
        << int(CLOCK_MONOTONIC) << qint64(0) << "P" << qint64(-1);
    QTest::newRow("MONOTONIC: callback before the repaint")
        << int(CLOCK_MONOTONIC) << qint64(0) << "C" << qint64(-1);
    // No presentation-time protocol: no clock announced.
    QTest::newRow("no clock: callback only") << int(UnknownClock) << qint64(0) << "c" << qint64(-1);
    // A clock this machine cannot read: its moments cannot be mapped.
    QTest::newRow("unreadable clock: presented") << 99 << qint64(0) << "p" << qint64(-1);
}

void FrameWaitTest::shownMoment()
{
    QFETCH(int, clock);
    QFETCH(qint64, offset);
    QFETCH(QString, events);
    QFETCH(qint64, onset);
    FrameReports reports;
    reports.clock = clock;
    for (const QChar e : events) {
        const qint64 out = e.isUpper() ? 40 * Ms : 0;
        if (e.toLower() == 'p') {
            reports.presented = OnClock(Presented + out, offset);
            if (clock != 99)
                reports.offset = offset;
        } else if (e.toLower() == 'c') {
            // The callback's milliseconds on the compositor's clock.
            reports.callback = static_cast<std::uint32_t>((Made * Ms - out - offset) / Ms);
        }
    }
    const auto shown = ShownMoment(reports, Began, Ended);
    QCOMPARE(shown ? qint64(*shown) : qint64(-1), onset);
}

void FrameWaitTest::waitEnds_data()
{
    // What the compositor answered before: "" nothing yet; "answers" a
    // presented report for an earlier commit; "silent" an earlier wait
    // whose callback came and whose feedback went unanswered past the bound.
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("feedback"); // asked for with the callback
    // c callback, p presented, d discarded, | the bound passes.
    QTest::addColumn<QString>("events");
    // Whether the wait goes on after each event before the bound, and the onset.
    QTest::addColumn<QString>("waiting");
    QTest::addColumn<qint64>("onset");
    QTest::newRow("answers: callback then presented") << "answers" << true << "cp"
                                                      << "10" << Ended;
    QTest::newRow("answers: presented first") << "answers" << true << "p"
                                              << "0" << Ended;
    QTest::newRow("answers: discarded, then the callback") << "answers" << true << "dc"
                                                           << "10" << Made;
    QTest::newRow("answers: nothing until the bound") << "answers" << true << "|"
                                                      << "" << -1LL;
    // The first commit: a presented report may still follow the callback.
    QTest::newRow("first: callback then presented") << "" << true << "cp"
                                                    << "10" << Ended;
    QTest::newRow("first: callback, no answer") << "" << true << "c|"
                                                << "1" << Made;
    // A compositor that never answers: its callback ends the wait at once.
    QTest::newRow("silent: callback") << "silent" << true << "c"
                                      << "0" << Made;
    QTest::newRow("silent: a late answer makes it one that answers")
        << "silent, answers" << true << "cp"
        << "10" << Ended;
    QTest::newRow("no feedback asked: callback") << "" << false << "c"
                                                 << "0" << Made;
    // A callback after the bound is no report of this commit's.
    QTest::newRow("late callback") << "silent" << true << "|c"
                                   << "" << -1LL;
}

void FrameWaitTest::waitEnds()
{
    QFETCH(QString, before);
    QFETCH(bool, feedback);
    QFETCH(QString, events);
    QFETCH(QString, waiting);
    QFETCH(qint64, onset);
    FrameWait wait;
    wait.SetClock(CLOCK_MONOTONIC);
    const auto earlier = [&wait](const char *reports) {
        wait.Begin(true, Began - 1000);
        for (const char *r = reports; *r; ++r)
            *r == 'c' ? wait.Callback(Made - 1000) : wait.Presented(OnClock(Presented, 0), 0);
        wait.Finish(Ended - 1000);
    };
    if (before.contains("silent"))
        earlier("c");
    if (before.contains("answers"))
        wait.Presented(OnClock(Presented - 1000 * Ms, 0), 0); // late, after its wait
    wait.Begin(feedback, Began);
    QVERIFY(wait.Waiting());
    QString seen;
    std::optional<std::uint32_t> shown;
    bool finished = false;
    for (const QChar e : events) {
        if (e == '|') {
            shown = wait.Finish(Ended);
            finished = true;
            continue;
        }
        if (e == 'c')
            wait.Callback(Made);
        else if (e == 'p')
            wait.Presented(OnClock(Presented, 0), 0);
        else
            wait.Discarded();
        if (!finished)
            seen += wait.Waiting() ? '1' : '0';
    }
    if (!finished)
        shown = wait.Finish(Ended);
    QCOMPARE(seen, waiting);
    QCOMPARE(shown ? qint64(*shown) : qint64(-1), onset);
}

void FrameWaitTest::inputTimes_data()
{
    QTest::addColumn<int>("clock");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("MONOTONIC (sway, mutter)") << int(CLOCK_MONOTONIC) << true;
    QTest::newRow("MONOTONIC_RAW (weston headless)") << int(CLOCK_MONOTONIC_RAW) << false;
    QTest::newRow("REALTIME") << int(CLOCK_REALTIME) << false;
    QTest::newRow("BOOTTIME") << int(CLOCK_BOOTTIME) << false;
    QTest::newRow("no clock (KWin, cage)") << int(UnknownClock) << false;
}

void FrameWaitTest::inputTimes()
{
    QFETCH(int, clock);
    QFETCH(bool, trusted);
    FrameWait wait;
    wait.SetClock(clock);
    QCOMPARE(wait.InputTimesTrusted(), trusted);
}

void FrameWaitTest::clockOffsets_data()
{
    QTest::addColumn<int>("clock");
    QTest::newRow("MONOTONIC") << int(CLOCK_MONOTONIC);
    QTest::newRow("MONOTONIC_RAW") << int(CLOCK_MONOTONIC_RAW);
    QTest::newRow("REALTIME") << int(CLOCK_REALTIME);
    QTest::newRow("BOOTTIME") << int(CLOCK_BOOTTIME);
}

void FrameWaitTest::clockOffsets()
{
    QFETCH(int, clock);
    const auto offset = MonotonicOffset(clock);
    QVERIFY(offset);
    timespec before{}, other{}, after{};
    clock_gettime(CLOCK_MONOTONIC, &before);
    clock_gettime(clock, &other);
    clock_gettime(CLOCK_MONOTONIC, &after);
    // Within a millisecond: the ticks' own resolution.
    const std::uint32_t mapped = TickCount(Shifted(other, *offset));
    QVERIFY2(mapped - TickCount(before) <= TickCount(after) + 1 - TickCount(before),
             qPrintable(QStringLiteral("mapped %1, monotonic %2 to %3")
                            .arg(mapped)
                            .arg(TickCount(before))
                            .arg(TickCount(after))));
    QVERIFY(!MonotonicOffset(99)); // no such clock
}

QTEST_GUILESS_MAIN(FrameWaitTest)
#include "tst_framewait.moc"
