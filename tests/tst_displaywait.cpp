// The surface's wait for the display, with a display of the test's own in
// place of the platform's: what a drawing and a clear wait for, and which
// moment the disc's reading and the response window count from.
#include "displaysync.h"
#include "form1.h"
#include "systemtickcounter.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

using namespace zappomat;

namespace {

// Notes each call in `calls` (B before a repaint, W a wait) and reports
// the moment `age` ms before the wait's end, or nothing.
class FakeDisplay : public DisplaySync {
public:
    FakeDisplay(std::string &calls, std::optional<int> age) : calls(calls), age(age) {}

    void BeforeRepaint() override { calls += 'B'; }
    std::optional<std::uint32_t> WaitUntilShown() override
    {
        calls += 'W';
        if (!age)
            return std::nullopt;
        return timeGetTime() - static_cast<std::uint32_t>(*age);
    }

private:
    std::string &calls;
    std::optional<int> age;
};

struct Fixture {
    explicit Fixture(std::optional<int> age)
    {
        form.UseDisplaySync(std::make_unique<FakeDisplay>(calls, age));
        form.show();
    }
    std::string calls;
    Form1 form;
};

} // namespace

class DisplayWaitTest : public QObject {
    Q_OBJECT

private slots:
    // A disc and a clear each wait for the display; a clear of nothing
    // drawn, also before the first drawing, has nothing to show.
    void drawingAndClearingWait();
    // The disc's reading is the moment the display reported, else the clock's.
    void discReadsTheReportedMoment_data();
    void discReadsTheReportedMoment();
    // The response window counts from the reported onset.
    void responseWindowCountsFromTheOnset();
    // A press made on the disc, reaching the window only once the clear
    // was reported shown: no false reaction, and the miss stands.
    void pressBeforeTheClearShowed();
};

void DisplayWaitTest::drawingAndClearingWait()
{
    Fixture f(std::nullopt);
    // The start screen shows the background already: the start press's
    // clear has no frame to wait for.
    f.form.ClearSurface();
    f.form.ClearSurface();
    QCOMPARE(f.calls, std::string());
    f.form.DrawDisc(5000, 4000, 1000);
    QCOMPARE(f.calls, std::string("BW"));
    f.form.ClearSurface();
    QCOMPARE(f.calls, std::string("BWBW"));
}

void DisplayWaitTest::discReadsTheReportedMoment_data()
{
    QTest::addColumn<int>("age"); // of the reported moment at the wait's end; -1 none
    QTest::newRow("reported 3 ms back") << 3;
    QTest::newRow("nothing reported") << -1;
}

void DisplayWaitTest::discReadsTheReportedMoment()
{
    QFETCH(int, age);
    Fixture f(age < 0 ? std::nullopt : std::optional<int>(age));
    f.form.Test.StartTest(1);
    const std::uint32_t before = timeGetTime();
    f.form.Test.OnStimulusTimer();
    const std::uint32_t after = timeGetTime();
    const auto onset = static_cast<std::uint32_t>(f.form.Test.State.StimulusTime);
    if (age < 0) {
        QVERIFY(onset - before <= after - before);
    } else {
        // The fake reported it `age` before a moment between the two readings.
        QVERIFY(onset + static_cast<std::uint32_t>(age) - before <= after - before);
    }
}

void DisplayWaitTest::responseWindowCountsFromTheOnset()
{
    // The display reports the disc shown 450 ms before the wait ended: its
    // 500 ms window closes 50 ms on, well before a marker at 300 ms.
    Fixture f(450);
    f.form.Test.StartTest(1);
    f.form.Test.OnStimulusTimer();
    QVERIFY(f.form.Test.State.AwaitingResponse);
    PreciseTimer marker;
    bool markerTicked = false;
    marker.OnTick = [&] {
        markerTicked = true;
        marker.SetPeriod(0);
    };
    marker.SetPeriod(300);
    QTRY_VERIFY_WITH_TIMEOUT(markerTicked || !f.form.Test.State.AwaitingResponse, 10000);
    QVERIFY2(!f.form.Test.State.AwaitingResponse, "the window closed after the marker");
    QCOMPARE(f.form.Test.State.Results[0], MissValue);
}

void DisplayWaitTest::pressBeforeTheClearShowed()
{
    Fixture f(0); // each repaint reported shown as its wait ends
    f.form.Test.StartTest(1);
    f.form.Test.OnStimulusTimer();
    QTest::qWait(20);
    const std::uint32_t closed = timeGetTime();
    f.form.Test.OnResponseWindowTimer(); // the clear, reported shown now
    QTest::qWait(3);                     // the press reaches the window later
    // A wrongly taken press opens a box; closed here, it fails the checks.
    QTimer::singleShot(300, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box != nullptr && box->isVisible())
                box->accept();
        }
    });
    // Stamped a few milliseconds before the window closed, after the onset.
    QTest::lastMouseTimestamp = static_cast<int>(closed - 5);
    QTest::mouseClick(&f.form, Qt::LeftButton, {}, f.form.rect().center());

    QCOMPARE(int(f.form.Test.State.FalseReactions), 0);
    QCOMPARE(int(f.form.Test.State.TrialIndex), 1);
    QCOMPARE(f.form.Test.State.Results[0], MissValue);
}

QTEST_MAIN(DisplayWaitTest)
#include "tst_displaywait.moc"
