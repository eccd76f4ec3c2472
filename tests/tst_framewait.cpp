// What a Wayland compositor's reports of a commit tell: when the wait for
// them is over, and which moment, on which clock, is the disc's onset.
#include "clockmapping.h"
#include "fakeclock.h"
#include "framewait.h"
#include "presentationwait.h"
#include "systemtickcounter.h"

#include <QTest>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

using namespace zappomat;
using zappomat::testing::FakeClock;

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

// How far CLOCK_MONOTONIC is ahead of the others: a figure of the test's
// own, whatever this machine's clocks say.
ClockOffset SyntheticOffset(std::int64_t offset)
{
    return [offset](clockid_t clock) -> std::optional<std::int64_t> {
        return clock == CLOCK_MONOTONIC ? 0 : offset;
    };
}

// A compositor's side of the wait, scripted: per commit, in the order they
// are asked for, the reports it sends and when, in ms after the request:
// "c2 p18" is a callback at 2 ms and `presented` at 18.2 ms, "d1" a
// discard at 1 ms. Reports for an object already destroyed are lost, as
// libwayland drops them.
class FakeCompositor : public ReportRequests {
public:
    FakeCompositor(FakeClock &clock, FrameWait &wait, std::int64_t offset,
                   const QStringList &scripts)
        : clock(clock), wait(wait), offset(offset), scripts(scripts.begin(), scripts.end())
    {}

    bool OffersFeedback() const override { return true; }
    bool Ask(bool feedback) override
    {
        const QString script = scripts.empty() ? QString() : scripts.front();
        if (!scripts.empty())
            scripts.pop_front();
        for (const QString &e : script.split(' ', Qt::SkipEmptyParts))
            reports.push_back(
                {commits.size(), e[0].toLatin1(), clock.timeGetTime() + e.mid(1).toUInt()});
        commits.push_back({feedback, true});
        return true;
    }
    void DropFeedback() override
    {
        if (!commits.empty())
            commits.back().feedback = false;
    }
    void DropFrame() override
    {
        if (!commits.empty())
            commits.back().frame = false;
    }
    void DispatchPending() override
    {
        while (Report *r = Next(clock.timeGetTime()))
            Deliver(*r);
    }
    bool ReadUntil(std::uint32_t deadline) override
    {
        Report *r = Next(deadline);
        if (r == nullptr) {
            clock.Advance(static_cast<std::int32_t>(deadline - clock.timeGetTime()));
            return false;
        }
        clock.Advance(static_cast<std::int32_t>(r->at - clock.timeGetTime()));
        Deliver(*r);
        return true;
    }

    // Feedback objects not destroyed yet.
    int LiveFeedback() const
    {
        int live = 0;
        for (const Commit &c : commits)
            live += c.feedback ? 1 : 0;
        return live;
    }

private:
    struct Commit {
        bool feedback;
        bool frame;
    };
    struct Report {
        std::size_t commit;
        char kind;
        std::uint32_t at;
        bool sent = false;
    };

    // The earliest report due by `limit` whose object is still there.
    Report *Next(std::uint32_t limit)
    {
        Report *next = nullptr;
        for (Report &r : reports) {
            const Commit &c = commits[r.commit];
            const bool live = r.kind == 'c' ? c.frame : c.feedback;
            if (live && !r.sent && r.at <= limit && (!next || r.at < next->at))
                next = &r;
        }
        return next;
    }
    void Deliver(Report &r)
    {
        r.sent = true;
        const std::int64_t at = static_cast<std::int64_t>(r.at) * Ms;
        if (r.kind == 'c')
            wait.Callback(static_cast<std::uint32_t>((at - offset) / Ms));
        else if (r.kind == 'p')
            wait.Presented(OnClock(at + 200000, offset));
        else
            wait.Discarded();
    }

    FakeClock &clock;
    FrameWait &wait;
    std::int64_t offset;
    std::deque<QString> scripts;
    std::vector<Commit> commits;
    std::vector<Report> reports;
};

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
    // The requests of a run of commits against a scripted compositor: what
    // each wait ends at, which onset it gives, and that no feedback object
    // outlives its commit.
    void commits_data();
    void commits();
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
    FakeClock clock(Began - 1000);
    FrameWait wait(clock, SyntheticOffset(0));
    wait.SetClock(CLOCK_MONOTONIC);
    if (before.contains("silent")) {
        wait.Begin(true);
        wait.Callback(Made - 1000);
        clock.Advance(Ended - Began);
        wait.Finish();
    }
    if (before.contains("answers"))
        wait.Presented(OnClock(Presented - 1000 * Ms, 0)); // late, after its wait
    clock.Advance(Began - clock.timeGetTime());
    wait.Begin(feedback);
    QVERIFY(wait.Waiting());
    QString seen;
    std::optional<std::uint32_t> shown;
    bool finished = false;
    for (const QChar e : events) {
        if (e == '|') {
            clock.Advance(Ended - clock.timeGetTime());
            shown = wait.Finish();
            finished = true;
            continue;
        }
        if (e == 'c')
            wait.Callback(Made);
        else if (e == 'p')
            wait.Presented(OnClock(Presented, 0));
        else
            wait.Discarded();
        if (!finished)
            seen += wait.Waiting() ? '1' : '0';
    }
    if (!finished) {
        clock.Advance(Ended - clock.timeGetTime());
        shown = wait.Finish();
    }
    QCOMPARE(seen, waiting);
    QCOMPARE(shown ? qint64(*shown) : qint64(-1), onset);
}

void FrameWaitTest::commits_data()
{
    QTest::addColumn<int>("clock");
    QTest::addColumn<qint64>("offset"); // CLOCK_MONOTONIC ahead of it, ns
    // The compositor's reports per commit (FakeCompositor); "S:" marks a
    // frame of the start screen, painted 20 ms after the one before; the
    // first disc comes a second after the last of them.
    QTest::addColumn<QString>("reports");
    // Per disc: its onset and the wait's end, in ms after its repaint
    // began; "-": no onset reported.
    QTest::addColumn<QString>("waits");
    const int mono = CLOCK_MONOTONIC, raw = CLOCK_MONOTONIC_RAW;
    // sway's headless output: a callback, never `presented`; a commit that
    // the next replaced is discarded.
    QTest::newRow("silent, learnt from the start screen") << mono << 0LL << "S:d1 c2;S:c2;c2;c2"
                                                          << "2/2;2/2";
    QTest::newRow("silent, the start screen's callback too recent to tell")
        << mono << 0LL << "S:c950;c2;c2"
        << "2/100;2/2";
    QTest::newRow("silent, no start screen: the first wait learns it") << mono << 0LL << "c2;c2"
                                                                       << "2/100;2/2";
    QTest::newRow("silent: a discard tells nothing") << mono << 0LL << "c2;d1 c2;c2"
                                                     << "2/100;2/2;2/2";
    // weston's headless output: `presented` a frame after the callback, on
    // CLOCK_MONOTONIC_RAW; just booted, that clock is a fraction of a
    // millisecond behind.
    QTest::newRow("weston") << raw << 103800000LL << "S:c2 p18;c2 p18;c2 p18"
                            << "18/18;18/18";
    QTest::newRow("weston, just booted") << raw << 300000LL << "S:c2 p18;c2 p18"
                                         << "18/18";
    // An answer after the wait's bound, taken before the next commit.
    QTest::newRow("late answer") << mono << 0LL << "c2 p130;c2 p18"
                                 << "2/100;18/18";
    QTest::newRow("late answer to the start screen") << mono << 0LL << "S:c2 p130;c2 p18"
                                                     << "18/18";
    // No frame at all (a hidden window) tells nothing.
    QTest::newRow("nothing, then answers") << mono << 0LL << ";c2 p18"
                                           << "-/100;18/18";
    // A discard after a presented commit: no `presented` of the last one.
    QTest::newRow("presented, then discarded") << mono << 0LL << "c2 p18;d1 c2"
                                               << "18/18;2/2";
}

void FrameWaitTest::commits()
{
    QFETCH(int, clock);
    QFETCH(qint64, offset);
    QFETCH(QString, reports);
    QFETCH(QString, waits);
    FakeClock ticks(Began);
    FrameWait wait(ticks, SyntheticOffset(offset));
    wait.SetClock(clock);
    QStringList scripts = reports.split(';');
    qsizetype startScreen = 0;
    while (startScreen < scripts.size() && scripts[startScreen].startsWith("S:"))
        scripts[startScreen++].remove(0, 2);
    FakeCompositor compositor(ticks, wait, offset, scripts);
    PresentationWait sequence(compositor, wait, ticks);
    for (qsizetype i = 0; i < startScreen; ++i) {
        QVERIFY(!sequence.Probe());
        ticks.Advance(20);
    }
    ticks.Advance(1000);
    QStringList seen;
    for (qsizetype i = startScreen; i < scripts.size(); ++i) {
        const std::uint32_t began = ticks.timeGetTime();
        sequence.BeforeRepaint();
        const auto shown = sequence.WaitUntilShown();
        const std::uint32_t ended = ticks.timeGetTime();
        seen << (shown ? QString::number(*shown - began) : QStringLiteral("-")) + '/'
                    + QString::number(ended - began);
        ticks.Advance(1000);
    }
    QCOMPARE(seen.join(';'), waits);
    QVERIFY2(compositor.LiveFeedback() <= 1, "feedback objects left behind");
    QVERIFY(sequence.Probe()); // no more probes once a disc has waited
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
    FakeClock ticks;
    FrameWait wait(ticks, SyntheticOffset(0));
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
