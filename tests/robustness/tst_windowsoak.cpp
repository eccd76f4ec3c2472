// Whole tests one after another through the real window on an X server:
// presses through the window, discs drawn and shown, a message in every
// test and an aborted test now and then, results charted and written. The
// resident memory may grow by less than 1 MiB from the second test on.
#include "windowtesting.h"

#include "teststate.h"

#include <QTimer>

#include <fstream>
#include <string>

using namespace zappomat;
using namespace zappomat::robustness;

namespace {

constexpr int Tests = 12;
const QPoint OnDisc(396, 286);
const QPoint OnStartLabel(100, 100);

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// One whole test: 25 counted trials, or three false reactions when `abort`.
void WholeTest(Form1 &form, bool discrimination, bool abort)
{
    Click(form, discrimination ? Qt::RightButton : Qt::LeftButton, OnStartLabel);
    QCOMPARE(form.Test.State.TrialIndex, 0);
    int discs = 0;
    int early = 0;
    while (form.Test.State.TrialIndex >= 0) {
        if (discs >= 5 && early < (abort ? 3 : 1)) {
            ++early;
            // Too early: a message. Not in the millisecond the last disc
            // went, which may have met the disc.
            QTest::qWait(2);
            Click(form, Qt::LeftButton, OnDisc);
            continue;
        }
        form.Test.OnStimulusTimer();
        ++discs;
        QCoreApplication::processEvents();
        if (form.FillColour() == Red && discrimination)
            form.Test.OnResponseWindowTimer(); // let pass
        else
            Click(form, Qt::LeftButton, OnDisc);
        QVERIFY(discs < 200);
    }
    QCoreApplication::processEvents();
    QCOMPARE(form.Label2.isVisible(), !abort);
}

} // namespace

class WindowSoakTest : public QObject {
    Q_OBJECT

private slots:
    void init() { FailOnAnyWarning(); }

    void wholeTestsInARow();
};

void WindowSoakTest::wholeTestsInARow()
{
    QVERIFY(QGuiApplication::platformName() == QLatin1String("xcb"));
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTimer dismisser;
    QObject::connect(&dismisser, &QTimer::timeout, [] {
        if (QMessageBox *box = OpenMessage())
            Dismiss(box);
    });
    dismisser.start(5);

    long afterFirst = 0;
    QString trail;
    for (int i = 0; i < Tests; ++i) {
        WholeTest(form, i % 2 == 1, i % 4 == 3);
        if (QTest::currentTestFailed())
            return;
        const long resident = ResidentKiB();
        trail += QStringLiteral(" %1").arg(resident);
        if (i == 0)
            afterFirst = resident;
    }
    const long growth = ResidentKiB() - afterFirst;
    qInfo("resident KiB after each of %d tests:%s; from the second test to the last %+ld KiB",
          Tests, qPrintable(trail), growth);
    QVERIFY2(growth < 1024, qPrintable(trail));
}

QTEST_MAIN(WindowSoakTest)
#include "tst_windowsoak.moc"
