// The real window at the largest size an X11 window can have, 32767 x 32767
// pixels, during a test and with the results: no warning, the labels laid
// out by their rules, the disc and the chart where they belong. Its own
// program, as it needs gigabytes for the window's images.
#include "windowtesting.h"

#include "teststate.h"

using namespace zappomat;
using namespace zappomat::robustness;

class LargestWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnAnyWarning(); }

    void largestWindow();
};

void LargestWindowTest::largestWindow()
{
    constexpr int Largest = 32767;
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(Largest, Largest);
    QCoreApplication::processEvents();
    QCOMPARE(form.size(), QSize(Largest, Largest));
    VERIFY_LAID_OUT(form);

    form.Test.StartTest(1);
    HoldTimers(form);
    form.Test.OnStimulusTimer();
    const QPoint centre(Largest / 2, Largest / 2);
    QCOMPARE(At(Shot(form, QRect(centre, QSize(1, 1))), 0, 0), Red);
    Click(form, Qt::LeftButton, centre);
    QCOMPARE(form.Test.State.TrialIndex, 1);
    QCOMPARE(At(Shot(form, QRect(centre, QSize(1, 1))), 0, 0), Black);

    for (int i = 1; i < TrialCount; ++i) {
        form.Test.State.Results[i] = 500;
        form.Test.State.TrialIndex = static_cast<std::int16_t>(i + 1);
    }
    form.Test.ShowResults();
    QCoreApplication::processEvents();
    QVERIFY(form.Label2.isVisible());
    VERIFY_LAID_OUT(form);
    // The last, longest bar stands on Label2, centred at 24.5/26 of the window.
    const int x = static_cast<int>(24.5 * form.frameGeometry().width() / 26);
    const QImage bar = Shot(form, QRect(x - 10, form.Label2.y() - 340, 21, 340));
    QCOMPARE(At(bar, 10, 339), White);
    QCOMPARE(At(bar, 10, 10), White);
    QCOMPARE(At(bar, 10, 0), Black);

    form.resize(792, 573);
    QCoreApplication::processEvents();
    VERIFY_LAID_OUT(form);
}

QTEST_MAIN(LargestWindowTest)
#include "tst_largestwindow.moc"
