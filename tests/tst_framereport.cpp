// The disc's onset under a window manager that reports its frames: which
// moment stands, given the reports that came for the frame, their clock and
// the wait's span.
#include "framereport.h"

#include <QTest>

using namespace zappomat;

namespace {

// The frame the wait is for, known to the window manager by its counter value.
constexpr quint64 Serial = 8;

} // namespace

class FrameReportTest : public QObject {
    Q_OBJECT

private slots:
    // The onset from the reports that came, checked against the wait's span.
    void onset_data();
    void onset();
    // A report's milliseconds are the tick count, across the count's wrap.
    void reportsShareTheTickCount_data();
    void reportsShareTheTickCount();
};

void FrameReportTest::onset_data()
{
    // A report is left out with a frame of -1. Frame times are in
    // microseconds, readings in ticks (ms).
    QTest::addColumn<qint64>("drawnFrame");
    QTest::addColumn<quint64>("frameTime");
    QTest::addColumn<qint64>("timingsFrame");
    QTest::addColumn<qint32>("presentationOffset");
    QTest::addColumn<quint32>("began");
    QTest::addColumn<quint32>("ended");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<quint32>("onset");
    // The repaint began at `b`; the server had it 1 ms later, the report
    // arrived at b + 5, the wait ended at b + 6.
    const quint32 b = 7'000'000;
    const quint64 us = quint64{b} * 1000;
    const qint64 s = Serial;
    QTest::newRow("drawn, presentation unknown")
        << s << us + 4300 << s << 0 << b << b + 6 << true << b + 4;
    QTest::newRow("drawn, presented later")
        << s << us + 4300 << s << 750 << b << b + 6 << true << b + 5;
    QTest::newRow("drawn, timings still due")
        << s << us + 4300 << qint64(-1) << 0 << b << b + 6 << false << b + 4;
    QTest::newRow("presented after the wait ended: another clock")
        << s << us + 4300 << s << 2800 << b << b + 6 << true << b + 5;
    QTest::newRow("presented before the frame time, within the span")
        << s << us + 4300 << s << -2000 << b << b + 6 << true << b + 2;
    QTest::newRow("drawn as the repaint began") << s << us << s << 0 << b << b + 6 << true << b;
    QTest::newRow("drawn as the wait ended")
        << s << us + 6999 << s << 0 << b << b + 6 << true << b + 6;
    QTest::newRow("drawn before the repaint: a server clock of its own")
        << s << us - 103'800 << s << 0 << b << b + 6 << true << b + 5;
    QTest::newRow("drawn after the wait ended")
        << s << us + 7000 << s << 0 << b << b + 6 << true << b + 5;
    QTest::newRow("drawn on a clock far off")
        << s << quint64(1200) << s << 0 << b << b + 6 << true << b + 5;
    QTest::newRow("only another frame reported")
        << s - 2 << us + 4300 << s - 2 << 0 << b << b + 6 << false << b + 1;
    QTest::newRow("timings without the frame time")
        << qint64(-1) << quint64(0) << s << 750 << b << b + 6 << false << b + 1;
    QTest::newRow("no report") << qint64(-1) << quint64(0) << qint64(-1) << 0 << b << b + 6 << false
                               << b + 1;
    // The repaint began 2 ms before the tick count wrapped.
    const quint32 w = 0xFFFFFFFEu;
    QTest::newRow("across the wrap")
        << s << quint64(2300) << s << 0 << w << quint32(4) << true << quint32(2);
    QTest::newRow("presented across the wrap")
        << s << quint64(w) * 1000 + 1900 << s << 400 << w << quint32(4) << true << quint32(0);
}

void FrameReportTest::onset()
{
    QFETCH(qint64, drawnFrame);
    QFETCH(quint64, frameTime);
    QFETCH(qint64, timingsFrame);
    QFETCH(qint32, presentationOffset);
    QFETCH(quint32, began);
    QFETCH(quint32, ended);
    QFETCH(bool, complete);
    QFETCH(quint32, onset);

    FrameReport report(Serial);
    if (timingsFrame >= 0) {
        report.Timings(static_cast<quint64>(timingsFrame), presentationOffset);
        // A repeated one keeps the first offset: this one would move the onset by 1 ms.
        report.Timings(static_cast<quint64>(timingsFrame), presentationOffset - 1000);
    }
    if (drawnFrame >= 0) {
        report.Drawn(static_cast<quint64>(drawnFrame), frameTime, began + 5);
        // A repeated report, or one that comes later, changes nothing.
        report.Drawn(static_cast<quint64>(drawnFrame), frameTime + 1000, began + 6);
    }
    QCOMPARE(report.Complete(), complete);
    QCOMPARE(report.Onset(began, ended, began + 1), onset);
}

void FrameReportTest::reportsShareTheTickCount_data()
{
    QTest::addColumn<quint64>("moment");
    QTest::addColumn<quint32>("ticks");
    QTest::newRow("after boot") << quint64(3'188'331'565) << quint32(3'188'331);
    // mutter keeps the server's milliseconds to 32 bits; a moment past that
    // still reads as the wrapped count.
    QTest::newRow("the count's last millisecond")
        << quint64(0xFFFFFFFFu) * 1000 + 999 << quint32(0xFFFFFFFFu);
    QTest::newRow("past the wrap") << (quint64{1} << 32u) * 1000 + 1'408'001 << quint32(1408);
}

void FrameReportTest::reportsShareTheTickCount()
{
    QFETCH(quint64, moment);
    QFETCH(quint32, ticks);
    QCOMPARE(TicksOf(moment), ticks);
}

QTEST_APPLESS_MAIN(FrameReportTest)
#include "tst_framereport.moc"
