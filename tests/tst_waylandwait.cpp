// The display wait on a real Wayland compositor: a window with no surface
// yet waits for nothing, and a shown one's repaint is reported within the
// wait's span where the compositor reports on a clock the program trusts.
// EXPECT_REPORTED (1 or 0) and EXPECT_INPUT_TIMES say what this compositor
// offers.
#include "displaysyncchoice.h"
#include "form1.h"
#include "systemtickcounter.h"

#include <QTest>

#include <cstdlib>
#include <cstring>

using namespace zappomat;

namespace {

bool Expected(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

} // namespace

class WaylandWaitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland")); }
    // Not shown: no surface, nothing to wait for, and no crash.
    void windowWithoutSurface();
    // Shown: repaints are reported where the compositor reports on a clock
    // the program trusts, each moment within its wait.
    void repaintsReportedWithinTheirWait();
};

void WaylandWaitTest::windowWithoutSurface()
{
    Form1 form;
    const auto sync = MakeDisplaySync(form);
    sync->BeforeRepaint();
    QVERIFY(!sync->WaitUntilShown());
    form.DrawDisc(5000, 4000, 1000);
    form.ClearSurface();
}

void WaylandWaitTest::repaintsReportedWithinTheirWait()
{
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto sync = MakeDisplaySync(form);
    QCOMPARE(sync->PressesCarryTheirTime(), Expected("EXPECT_INPUT_TIMES"));
    // The first wait learns whether the compositor answers feedback. A
    // compositor held up beyond the wait's bound (a busy machine) answers
    // none of some waits; one report in ten is enough to show it reports.
    int reported = 0;
    for (int i = 0; i < 10; ++i) {
        const std::uint32_t before = timeGetTime();
        sync->BeforeRepaint();
        form.repaint();
        const auto shown = sync->WaitUntilShown();
        const std::uint32_t after = timeGetTime();
        if (!shown)
            continue;
        ++reported;
        QVERIFY2(
            *shown - before <= after - before,
            qPrintable(
                QStringLiteral("shown %1, waited %2 to %3").arg(*shown).arg(before).arg(after)));
    }
    QCOMPARE(reported > 0, Expected("EXPECT_REPORTED"));
}

QTEST_MAIN(WaylandWaitTest)
#include "tst_waylandwait.moc"
