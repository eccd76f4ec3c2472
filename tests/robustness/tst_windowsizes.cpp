// The real window made as small as it gets, minimised and restored, and
// resized again and again while a test runs: no warning, the labels laid
// out by their rules every time, a drawn disc left where it was, and the
// test carrying on.
#include "windowtesting.h"

#include "teststate.h"

#include <QTimer>

#include <iterator>

using namespace zappomat;
using namespace zappomat::robustness;

namespace {

// Runs a whole test of 25 misses at the window's current size.
void WholeTestOfMisses(Form1 &form)
{
    form.Test.StartTest(1);
    for (int i = 0; i < TrialCount; ++i) {
        form.Test.OnStimulusTimer();
        form.Test.OnResponseWindowTimer();
    }
}

} // namespace

class WindowSizesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnAnyWarning(); }

    // Down to nothing, and around the size where an axis changes its unit.
    void tinySizes_data();
    void tinySizes();
    // Minimised with a disc, and with the results, then restored.
    void minimiseAndRestore();
    // Many resizes while a disc shows: it stays, the test goes on.
    void resizesDuringTest();
    // Resizes, down to nothing, while a message is open.
    void resizesWhileMessageOpen();
};

void WindowSizesTest::tinySizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("0 x 0") << QSize(0, 0);
    QTest::newRow("1 x 1") << QSize(1, 1);
    QTest::newRow("2 x 2") << QSize(2, 2);
    QTest::newRow("1 pixel high") << QSize(792, 1);
    QTest::newRow("1 pixel wide") << QSize(1, 573);
    QTest::newRow("lower than Label2") << QSize(200, 20);
    QTest::newRow("just under 1000 twips") << QSize(66, 66);
    QTest::newRow("just over 1000 twips") << QSize(67, 67);
}

void WindowSizesTest::tinySizes()
{
    QFETCH(QSize, size);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(ResizeTo(form, size));
    VERIFY_LAID_OUT(form);

    WholeTestOfMisses(form);
    QCoreApplication::processEvents();
    QCOMPARE(form.Test.State.TrialIndex, -1);
    QVERIFY(form.Label2.isVisible());
    QVERIFY(form.Label2.text().endsWith(" Schnitt: 500 Modalwert: 500"));
    VERIFY_LAID_OUT(form);

    // Back at the design size the window works as before.
    form.resize(792, 573);
    QCoreApplication::processEvents();
    VERIFY_LAID_OUT(form);
    form.Test.StartTest(1);
    form.Test.OnStimulusTimer();
    QCOMPARE(At(Shot(form), 396, 286), Red);
}

void WindowSizesTest::minimiseAndRestore()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Click(form, Qt::LeftButton, QPoint(100, 100)); // on the start label
    QCOMPARE(form.Test.State.TrialIndex, 0);
    HoldTimers(form);
    form.Test.OnStimulusTimer();
    const QImage withDisc = Shot(form);

    // A Wayland client asks to be minimised but is never told whether it is.
    const bool toldState = QGuiApplication::platformName() != QLatin1String("wayland");
    form.showMinimized();
    QCoreApplication::processEvents();
    QVERIFY(form.isMinimized() || !toldState);
    form.showNormal();
    QCoreApplication::processEvents();
    QVERIFY(!form.isMinimized());
    QCOMPARE(Shot(form), withDisc);
    VERIFY_LAID_OUT(form);
    Click(form, Qt::LeftButton, QPoint(396, 286));
    QCOMPARE(form.Test.State.TrialIndex, 1);

    for (int i = 1; i < TrialCount; ++i) {
        form.Test.OnStimulusTimer();
        form.Test.OnResponseWindowTimer();
    }
    QCOMPARE(form.Test.State.TrialIndex, -1);
    const QImage withResults = Shot(form);
    form.showMinimized();
    QCoreApplication::processEvents();
    form.showNormal();
    QCoreApplication::processEvents();
    QCOMPARE(Shot(form), withResults);
}

void WindowSizesTest::resizesDuringTest()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Test.StartTest(1);
    HoldTimers(form);
    form.Test.OnStimulusTimer();
    const QImage first = Shot(form);
    const QRect disc = ColourBox(first, Red);
    QVERIFY(!disc.isEmpty());
    const QImage discPixels = first.copy(disc.adjusted(-6, -6, 6, 6));

    // Every size still holds the disc; the units change on none of them.
    const QSize sizes[] = {{1600, 1200}, {600, 480},  {2500, 600}, {800, 2000},
                           {580, 470},   {1024, 768}, {792, 573}};
    for (int round = 0; round < 8; ++round) {
        for (const QSize &size : sizes) {
            form.resize(size);
            QCoreApplication::processEvents();
            VERIFY_LAID_OUT(form);
            QVERIFY(!form.Label1.isVisible() && !form.Label2.isVisible());
            QCOMPARE(Shot(form, disc.adjusted(-6, -6, 6, 6)), discPixels);
        }
    }
    QVERIFY(form.Test.State.AwaitingResponse);
    Click(form, Qt::LeftButton, disc.center());
    QCOMPARE(form.Test.State.TrialIndex, 1);
    QCOMPARE(form.Test.State.FalseReactions, 0);
}

void WindowSizesTest::resizesWhileMessageOpen()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    Click(form, Qt::LeftButton, QPoint(100, 100)); // start
    const QSize sizes[] = {{0, 0}, {1, 1}, {1600, 1200}, {40, 300}, {792, 573}};
    std::size_t resized = 0;
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        QMessageBox *box = OpenMessage();
        if (!box)
            return;
        if (resized == std::size(sizes)) {
            Dismiss(box);
            return;
        }
        form.resize(sizes[resized++]);
    });
    person.start(10);
    Click(form, Qt::LeftButton, QPoint(396, 400)); // too early: a message
    QCOMPARE(resized, std::size(sizes));
    QCoreApplication::processEvents();
    VERIFY_LAID_OUT(form);
    QCOMPARE(form.Test.State.FalseReactions, 1);
    QCOMPARE(form.Test.State.TrialIndex, 0);
    form.Test.OnStimulusTimer();
    QCOMPARE(At(Shot(form), 396, 286), Red);
}

QTEST_MAIN(WindowSizesTest)

#include "tst_windowsizes.moc"
