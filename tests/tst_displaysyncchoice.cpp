// Which display wait each X11 desktop gets, run on that desktop: the frame
// sync, which returns the window manager's moment for every repaint, where
// the window manager reports its frames (mutter on X11), the round trip,
// which returns none, everywhere else (a bare server, xfwm4, picom, and
// Xwayland, where mutter's reports come a frame early). Under Xwayland a
// compositor shows the repaint unseen after the wait: a disc may show for
// frames after its clear's wait, and a press there is no false reaction.
// EXPECT_FRAME_SYNC and EXPECT_SHOWN_UNSEEN are 1 or 0.
#include "displaysyncchoice.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

using namespace zappomat;

namespace {

class Painted : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::yellow); }
};

} // namespace

class DisplaySyncChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void desktopGetsItsWait();
};

void DisplaySyncChoiceTest::desktopGetsItsWait()
{
    const QByteArray expected = qgetenv("EXPECT_FRAME_SYNC");
    QVERIFY2(expected == "1" || expected == "0", "EXPECT_FRAME_SYNC must be 1 or 0");
    const QByteArray unseen = qgetenv("EXPECT_SHOWN_UNSEEN");
    QVERIFY2(unseen == "1" || unseen == "0", "EXPECT_SHOWN_UNSEEN must be 1 or 0");
    Painted widget;
    widget.resize(200, 200);
    // Made before the window is mapped, as the surface makes it.
    const std::unique_ptr<DisplaySync> sync = MakeDisplaySync(widget);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // At least six frames at 60 Hz: the compositor's next frame, or the one
    // after, even on a loaded machine.
    if (unseen == "1")
        QCOMPARE_GE(sync->ShownWithin(), 100u);
    else
        QCOMPARE(sync->ShownWithin(), 0u);
    for (int i = 0; i < 3; ++i) {
        sync->BeforeRepaint();
        widget.repaint();
        QCOMPARE(sync->WaitUntilShown().has_value(), expected == "1");
    }
}

QTEST_MAIN(DisplaySyncChoiceTest)
#include "tst_displaysyncchoice.moc"
