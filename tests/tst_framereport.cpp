// The disc's onset under a window manager that reports its frames: which
// moment stands, given the reports that came for the frame, their clock and
// the wait's span.
#include "framereport.h"
#include "systemtickcounter.h"

#include <QTest>

using namespace zappomat;

namespace {

// The frame the wait is for, known to the window manager by its counter value.
constexpr quint64 Serial = 8;
// The server's moments wrap after 2^32 ms.
constexpr quint64 Wrap = (quint64{1} << 32u) * 1000u;

} // namespace

class FrameReportTest : public QObject {
    Q_OBJECT

private slots:
    // The onset from the reports that came, checked against the wait's span.
    void onset_data();
    void onset();
    // A moment's milliseconds are the tick count, across the count's wrap.
    void momentsShareTheTickCount_data();
    void momentsShareTheTickCount();
};

void FrameReportTest::onset_data()
{
    // A report is left out with a frame of -1.
    QTest::addColumn<qint64>("drawnFrame");
    QTest::addColumn<quint64>("frameTime");
    QTest::addColumn<qint64>("timingsFrame");
    QTest::addColumn<qint32>("presentationOffset");
    QTest::addColumn<quint64>("began");
    QTest::addColumn<quint64>("ended");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<quint64>("onset");
    // The repaint began at `b`; the server had it 500 µs later, the report
    // arrived 1400 µs later, the wait ended 2000 µs later.
    const quint64 b = 7'000'000'000;
    const qint64 s = Serial;
    QTest::newRow("drawn, presentation unknown") << s << b + 1300 << s << 0 << b << b + 2000
                                                 << true << b + 1300;
    QTest::newRow("drawn, presented later") << s << b + 1300 << s << 450 << b << b + 2000 << true
                                            << b + 1750;
    QTest::newRow("drawn, timings still due") << s << b + 1300 << qint64(-1) << 0 << b << b + 2000
                                              << false << b + 1300;
    QTest::newRow("presented after the wait ended: another clock")
        << s << b + 1300 << s << 900 << b << b + 2000 << true << b + 1400;
    QTest::newRow("presented before the frame time, within the span")
        << s << b + 1300 << s << -200 << b << b + 2000 << true << b + 1100;
    QTest::newRow("drawn at the repaint's start") << s << b << s << 0 << b << b + 2000 << true << b;
    QTest::newRow("drawn at the wait's end")
        << s << b + 2000 << s << 0 << b << b + 2000 << true << b + 2000;
    QTest::newRow("drawn before the repaint: a server clock of its own")
        << s << b - 103'800 << s << 0 << b << b + 2000 << true << b + 1400;
    QTest::newRow("drawn after the wait ended") << s << b + 2001 << s << 0 << b << b + 2000
                                                << true << b + 1400;
    QTest::newRow("drawn on a clock far off") << s << quint64(1200) << s << 0 << b << b + 2000
                                              << true << b + 1400;
    QTest::newRow("only another frame reported")
        << s - 2 << b + 1300 << s - 2 << 0 << b << b + 2000 << false << b + 500;
    QTest::newRow("timings without the frame time")
        << qint64(-1) << quint64(0) << s << 450 << b << b + 2000 << false << b + 500;
    QTest::newRow("no report") << qint64(-1) << quint64(0) << qint64(-1) << 0 << b << b + 2000
                               << false << b + 500;
    // The repaint began 1 ms before the server's time wrapped.
    const quint64 w = Wrap - 1000;
    QTest::newRow("across the wrap") << s << quint64(300) << s << 0 << w << quint64(1000) << true
                                     << quint64(300);
    QTest::newRow("presented across the wrap")
        << s << w + 900 << s << 400 << w << quint64(1000) << true << quint64(300);
}

void FrameReportTest::onset()
{
    QFETCH(qint64, drawnFrame);
    QFETCH(quint64, frameTime);
    QFETCH(qint64, timingsFrame);
    QFETCH(qint32, presentationOffset);
    QFETCH(quint64, began);
    QFETCH(quint64, ended);
    QFETCH(bool, complete);
    QFETCH(quint64, onset);

    const ServerMicros serverHad = (began + 500) % Wrap;
    const ServerMicros arrival = (began + 1400) % Wrap;
    FrameReport report(Serial);
    if (timingsFrame >= 0)
        report.Timings(static_cast<quint64>(timingsFrame), presentationOffset);
    if (drawnFrame >= 0) {
        report.Drawn(static_cast<quint64>(drawnFrame), frameTime, arrival);
        // A repeated report, or one that comes later, changes nothing.
        report.Drawn(static_cast<quint64>(drawnFrame), frameTime + 1000, arrival + 1000);
    }
    QCOMPARE(report.Complete(), complete);
    QCOMPARE(report.Onset(began, ended, serverHad), onset);
}

void FrameReportTest::momentsShareTheTickCount_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("nanoseconds");
    QTest::addColumn<quint64>("moment");
    QTest::newRow("after boot") << qint64(3188) << qint64(331'565'999) << quint64(3'188'331'565);
    // 2^32 ms is 4294967.296 s: the milliseconds wrap, the microseconds stay.
    QTest::newRow("after the count's wrap")
        << qint64(4'294'968) << qint64(704'001'000) << quint64(1'408'001);
}

void FrameReportTest::momentsShareTheTickCount()
{
    QFETCH(qint64, seconds);
    QFETCH(qint64, nanoseconds);
    QFETCH(quint64, moment);
    const timespec reading{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
    QCOMPARE(ServerMicrosOf(reading), moment);
    QCOMPARE(TicksOf(ServerMicrosOf(reading)), TickCount(reading));
}

QTEST_APPLESS_MAIN(FrameReportTest)
#include "tst_framereport.moc"
