// The Qt drawing surface: logical units, raster modes, the disc, clearing
// and what survives a resize. Runs offscreen.
#include "doubleclicksequences.h"
#include "labelwidget.h"
#include "surfacewidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTest>

#include <cstdlib>

using namespace zappomat;
using namespace zappomat::testing;

Q_DECLARE_METATYPE(PressSequence)

namespace {

QImage Shot(SurfaceWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

Rgb At(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

// Length of the run of `colour` through (x, y), along a row or a column.
int Run(const QImage &image, int x, int y, Rgb colour, bool vertical)
{
    int n = 0;
    for (int d = -1; d <= 1; d += 2) {
        for (int i = d == 1 ? 0 : 1;; ++i) {
            const int px = vertical ? x : x + d * i;
            const int py = vertical ? y + d * i : y;
            if (!image.rect().contains(px, py) || At(image, px, py) != colour)
                break;
            ++n;
        }
    }
    return n;
}

struct Fixture {
    Fixture()
    {
        // Shown, so that a resize is delivered at once, as in the program.
        w.resize(792, 573);
        w.show();
        w.SetBackgroundColour(Black);
        w.SetForegroundColour(Black);
        w.SetLineWidth(5);
    }
    SurfaceWidget w;
};

} // namespace

class SurfaceTest : public QObject {
    Q_OBJECT

private slots:
    // Twips at start, 15 per pixel; the outer size includes any frame.
    void unitsStartAsTwips();
    // Writing a size redefines that axis only, and a resize returns to twips.
    void redefiningUnits();
    // Writes that cannot define a unit leave it as it was.
    void nonsenseUnitWritesAreIgnored();
    // The fill colour reads back exactly.
    void fillColourReadsBack_data();
    void fillColourReadsBack();
    // Not-copy-pen: black drawn on black shows white; copy pen draws the colour.
    void rasterModes_data();
    void rasterModes();
    // The disc: fill colour at the centre, radius in pixels less half the outline.
    void discColourAndRadius();
    // Clearing erases every drawing to the background.
    void clearSurface();
    // Drawings stay where they were when the window grows.
    void drawingsSurviveResize();
    // What a shrink hides shows again when the window grows back, up to the
    // screen's size; a clear erases it as well.
    void drawingsSurviveShrinkAndGrow_data();
    void drawingsSurviveShrinkAndGrow();
    // A press's first tick reading is its input event's time, where that
    // time is on the counter's clock, and only during its handling; so is
    // that of a double click, as a press or as a habitual second press.
    void pressReadsItsEventTime_data();
    void pressReadsItsEventTime();
    // The second press of a habitual double click reaches the surface's
    // second-press handler and no label's handler, and every other press
    // is a press, whether Qt delivers it as a press or as a double click,
    // at any desktop interval.
    void habitualSecondPressAtAnyInterval_data();
    void habitualSecondPressAtAnyInterval();
};

void SurfaceTest::unitsStartAsTwips()
{
    Fixture f;
    QCOMPARE(f.w.SurfaceWidth(), 11880.0f);
    QCOMPARE(f.w.SurfaceHeight(), 8595.0f);
    QCOMPARE(f.w.WindowWidth(), f.w.frameGeometry().width() * 15);
    QCOMPARE(f.w.WindowHeight(), f.w.frameGeometry().height() * 15);
    QVERIFY(f.w.WindowWidth() >= 11880);
}

void SurfaceTest::redefiningUnits()
{
    Fixture f;
    f.w.SetSurfaceHeight(1000);
    QCOMPARE(f.w.SurfaceHeight(), 1000.0f);
    QCOMPARE(f.w.SurfaceWidth(), 11880.0f);
    QCOMPARE(f.w.UnitsToPixelsY(1000), 573.0);
    f.w.SetSurfaceWidth(396);
    QCOMPARE(f.w.SurfaceWidth(), 396.0f);
    QCOMPARE(f.w.UnitsToPixelsX(1), 2.0);
    QCOMPARE(f.w.SurfaceHeight(), 1000.0f);
    QCOMPARE(f.w.WindowWidth(), f.w.frameGeometry().width() * 15); // always twips

    f.w.resize(800, 600);
    QCOMPARE(f.w.SurfaceWidth(), 12000.0f);
    QCOMPARE(f.w.SurfaceHeight(), 9000.0f);
}

void SurfaceTest::nonsenseUnitWritesAreIgnored()
{
    Fixture f;
    f.w.SetSurfaceHeight(0);
    f.w.SetSurfaceWidth(-5);
    f.w.SetSurfaceWidth(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(f.w.SurfaceWidth(), 11880.0f);
    QCOMPARE(f.w.SurfaceHeight(), 8595.0f);
}

void SurfaceTest::fillColourReadsBack_data()
{
    QTest::addColumn<quint32>("colour");
    QTest::newRow("red") << quint32(Red);
    QTest::newRow("yellow") << quint32(Yellow);
    QTest::newRow("odd value") << 0x123456u;
    QTest::newRow("black") << 0u;
}

void SurfaceTest::fillColourReadsBack()
{
    QFETCH(quint32, colour);
    Fixture f;
    f.w.SetFillColour(colour);
    QCOMPARE(quint32(f.w.FillColour()), colour);
}

void SurfaceTest::rasterModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint32>("pen");
    QTest::addColumn<quint32>("shown");
    QTest::newRow("not-copy-pen black") << 4 << 0u << quint32(White);
    QTest::newRow("not-copy-pen red") << 4 << quint32(Red) << 0x00FFFFu;
    QTest::newRow("copy pen red") << 13 << quint32(Red) << quint32(Red);
}

void SurfaceTest::rasterModes()
{
    QFETCH(int, mode);
    QFETCH(quint32, pen);
    QFETCH(quint32, shown);
    Fixture f;
    f.w.ClearSurface();
    f.w.SetRasterMode(static_cast<RasterMode>(mode));
    // x = 200 px; from y = 100 px down 5000 twips, as a 500 ms bar.
    f.w.DrawLine(3000, 1500, 3000, 6500, pen);
    const QImage shot = Shot(f.w);
    QCOMPARE(At(shot, 200, 300), Rgb(shown));
    QCOMPARE(Run(shot, 200, 300, shown, false), 5);             // line width in pixels
    QVERIFY(qAbs(Run(shot, 200, 300, shown, true) - 333) <= 1); // flat ends: 5000 twips
    QCOMPARE(At(shot, 200, 95), Black);
    QCOMPARE(At(shot, 200, 440), Black);
}

void SurfaceTest::discColourAndRadius()
{
    Fixture f;
    f.w.ClearSurface();
    f.w.SetFillColour(Yellow);
    f.w.DrawDisc(5940, 4297.5, 2400); // 160 px about the centre
    const QImage shot = Shot(f.w);
    QCOMPARE(At(shot, 396, 286), Yellow);
    // The 5 px outline is centred on the circle: 2.5 px of it cover the fill.
    const double visible = 2 * (160 - 2.5);
    QVERIFY2(qAbs(Run(shot, 396, 286, Yellow, false) - visible) <= 2,
             qPrintable(QString::number(Run(shot, 396, 286, Yellow, false))));
    QVERIFY(qAbs(Run(shot, 396, 286, Yellow, true) - visible) <= 2);
    QCOMPARE(At(shot, 396 + 165, 286), Black);
}

void SurfaceTest::clearSurface()
{
    Fixture f;
    f.w.SetFillColour(Red);
    f.w.DrawDisc(5940, 4297.5, 2400);
    f.w.SetRasterMode(RasterMode::NotCopyPen);
    f.w.DrawLine(300, 0, 300, 8000, Black);
    f.w.ClearSurface();
    const QImage shot = Shot(f.w);
    QImage black(shot.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    QCOMPARE(shot, black);
}

void SurfaceTest::drawingsSurviveResize()
{
    Fixture f;
    f.w.ClearSurface();
    f.w.SetFillColour(Red);
    f.w.DrawDisc(1500, 1500, 600); // 40 px about (100, 100)
    f.w.resize(1000, 800);
    f.w.resize(900, 700);
    const QImage shot = Shot(f.w);
    QCOMPARE(At(shot, 100, 100), Red);
    QCOMPARE(At(shot, 800, 600), Black);
}

void SurfaceTest::drawingsSurviveShrinkAndGrow_data()
{
    QTest::addColumn<QSize>("smaller");
    QTest::addColumn<bool>("clearWhileSmall");
    QTest::newRow("to 400 x 300") << QSize(400, 300) << false;
    QTest::newRow("to 1 x 1") << QSize(1, 1) << false;
    QTest::newRow("to 400 x 300, cleared there") << QSize(400, 300) << true;
}

void SurfaceTest::drawingsSurviveShrinkAndGrow()
{
    QFETCH(QSize, smaller);
    QFETCH(bool, clearWhileSmall);
    Fixture f;
    const QSize screen = f.w.screen()->size();
    // Larger than the screen, so that some of it lies beyond what is kept.
    const QSize large = screen + QSize(200, 200);
    f.w.resize(large);
    f.w.ClearSurface();
    f.w.SetFillColour(Red);
    f.w.DrawDisc(700 * 15, 500 * 15, 40 * 15); // within the screen
    const QPoint beyond(screen.width() + 100, screen.height() + 100);
    f.w.DrawDisc(beyond.x() * 15, beyond.y() * 15, 40 * 15);
    f.w.resize(smaller);
    if (clearWhileSmall)
        f.w.ClearSurface();
    f.w.resize(large);
    const QImage shot = Shot(f.w);
    QCOMPARE(At(shot, 700, 500), clearWhileSmall ? Black : Red);
    QCOMPARE(At(shot, 700 + 45, 500), Black);
    // Beyond the screen's size nothing is kept: that is the memory's bound.
    QCOMPARE(At(shot, beyond.x(), beyond.y()), Black);
    f.w.ClearSurface();
    QCOMPARE(At(Shot(f.w), 700, 500), Black);
}

void SurfaceTest::pressReadsItsEventTime_data()
{
    QTest::addColumn<int>("age"); // of the event's time at the handling
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("gap"); // a double click's, after the press before; 0 a press
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<bool>("second"); // handled as a habitual double click's second press
    QTest::newRow("held up 3 ms") << 3 << true << 0 << true << false;
    QTest::newRow("in the future") << -50 << true << 0 << false << false;
    QTest::newRow("unread") << 3 << false << 0 << false << false;
    QTest::newRow("a double click 0.6 s on: a press") << 3 << true << 600 << true << false;
    QTest::newRow("a habitual double click") << 3 << true << 100 << true << true;
}

void SurfaceTest::pressReadsItsEventTime()
{
    QFETCH(int, age);
    QFETCH(bool, read);
    QFETCH(int, gap);
    QFETCH(bool, stamped);
    QFETCH(bool, second);
    Fixture f;
    QVERIFY(QTest::qWaitForWindowExposed(&f.w));
    std::uint32_t reading = 0;
    bool handledAsSecond = false;
    const auto handler = [&](bool asSecond) {
        return [&, asSecond](std::int16_t) {
            handledAsSecond = asSecond;
            if (read)
                reading = f.w.Ticks().timeGetTime();
        };
    };
    f.w.OnPress = handler(false);
    f.w.OnSecondPress = handler(true);
    const std::uint32_t before = timeGetTime();
    const std::uint32_t eventTime = before - static_cast<std::uint32_t>(age);
    if (gap == 0) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        press.setTimestamp(eventTime);
        QApplication::sendEvent(&f.w, &press);
    } else {
        // Through the window, so that Qt makes the second press a double
        // click; QTest's clock set to the counter's.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(1600);
        QTest::lastMouseTimestamp = static_cast<int>(eventTime - static_cast<std::uint32_t>(gap)
                                                     - 1);
        QTest::mouseClick(f.w.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::lastMouseTimestamp = static_cast<int>(eventTime - 1);
        QTest::mousePress(f.w.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(f.w.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(-1);
    }
    if (!read)
        reading = f.w.Ticks().timeGetTime();
    const std::uint32_t after = timeGetTime();
    QCOMPARE(handledAsSecond, second);
    if (stamped)
        QCOMPARE(reading, eventTime);
    else
        QVERIFY(reading - before <= after - before);
}

void SurfaceTest::habitualSecondPressAtAnyInterval_data()
{
    QTest::addColumn<int>("interval"); // the desktop's double-click interval
    QTest::addColumn<bool>("onLabel");
    QTest::addColumn<PressSequence>("sequence");
    for (const int interval : {400, 1600, 5000})
        for (const bool onLabel : {false, true})
            for (const PressSequence &s : PressSequences())
                QTest::addRow("%d ms, %s: %s", interval, onLabel ? "label" : "surface", s.name)
                    << interval << onLabel << s;
}

void SurfaceTest::habitualSecondPressAtAnyInterval()
{
    QFETCH(int, interval);
    QFETCH(bool, onLabel);
    QFETCH(PressSequence, sequence);
    Fixture f;
    LabelWidget label(f.w);
    label.setGeometry(0, 0, 200, 100);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.w));
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(interval);
    QCOMPARE(QGuiApplication::styleHints()->mouseDoubleClickDistance(), DoubleClickReach);
    QStringList handled; // per press: "press", "second" or "" for none
    f.w.OnPress = [&](std::int16_t) { handled << "press"; };
    f.w.OnSecondPress = [&](std::int16_t) { handled << "second"; };
    label.OnPress = [&](std::int16_t) { handled << "press"; };
    // Qt's kind of each press as the widget gets it.
    QList<QEvent::Type> delivered;
    struct Kinds : QObject {
        QList<QEvent::Type> &kinds;
        explicit Kinds(QList<QEvent::Type> &k) : kinds(k) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)
                kinds << e->type();
            return false;
        }
    } kinds(delivered);
    QWidget &target = onLabel ? static_cast<QWidget &>(label) : f.w;
    target.installEventFilter(&kinds);
    const QPoint at = onLabel ? QPoint(50, 50) : QPoint(400, 400);

    // Well apart from any press before, for Qt's pairing as well.
    int time = QTest::lastMouseTimestamp + 10 * interval;
    QStringList expected;
    QList<QEvent::Type> qtKinds; // as Qt pairs presses: anew after each double click
    const TimedPress *qtPrevious = nullptr;
    for (const TimedPress &p : sequence.presses) {
        const bool paired = qtPrevious && qtPrevious->button == p.button && p.gap < interval
                            && std::abs(p.dx - qtPrevious->dx) <= DoubleClickReach
                            && std::abs(p.dy - qtPrevious->dy) <= DoubleClickReach;
        qtKinds << (paired ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress);
        qtPrevious = paired ? nullptr : &p;
        if (&p != &sequence.presses.front())
            time += p.gap;
        const int handledBefore = static_cast<int>(handled.size());
        const auto button = static_cast<Qt::MouseButton>(p.button);
        QTest::lastMouseTimestamp = time - 1; // the press comes 1 ms on
        const QPoint place = at + QPoint(p.dx, p.dy);
        QTest::mousePress(f.w.windowHandle(), button, {}, place);
        QTest::mouseRelease(f.w.windowHandle(), button, {}, place);
        if (handled.size() == handledBefore)
            handled << "";
        expected << (p.second ? (onLabel ? "" : "second") : "press");
    }
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(-1);
    QCOMPARE(delivered, qtKinds);
    QCOMPARE(handled, expected);
}

QTEST_MAIN(SurfaceTest)
#include "tst_surface.moc"
