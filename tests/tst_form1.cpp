// The real window offscreen: design values, layout, press routing and what
// it shows. Events go straight to the widgets; nothing waits for activation.
#include "form1.h"
#include "resulttext.h"
#include "texts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

using namespace zappomat;

namespace {

constexpr double Twips = 15;
// A press on a message's OK, or in the window where the OK was.
const QPoint OkSpot(-1, -1);

Rgb At(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

QImage Shot(Form1 &form)
{
    return form.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect Pixels(const QWidget &w)
{
    return w.geometry();
}

// Ends a test with the given results, in trial order, through the procedure.
void FinishWith(Form1 &form, const ResultList &results)
{
    form.Test.StartTest(1);
    for (int i = 0; i < TrialCount; ++i) {
        form.Test.OnStimulusTimer();
        form.Test.OnResponseWindowTimer();
    }
    form.Test.StartTest(1);
    form.Test.State.Results = results;
    form.Test.State.TrialIndex = TrialCount;
    form.Test.ShowResults();
}

// The program's message box while one shows.
QMessageBox *ShownMessage()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            return box;
    return nullptr;
}

// Dismisses each modal message as soon as it shows, noting what it showed;
// with `pressing`, by a mouse press on OK through the message's window 2 s
// later, whose time and place it notes.
struct MessageWatcher {
    explicit MessageWatcher(bool pressing = false)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, pressing] {
            QMessageBox *box = ShownMessage();
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            seen << box->windowTitle() + "|" + box->text();
            plain = plain && box->icon() == QMessageBox::NoIcon && box->buttons().size() == 1
                    && box->standardButtons() == QMessageBox::Ok;
            QAbstractButton *ok = box->button(QMessageBox::Ok);
            if (!pressing) {
                ok->click();
                return;
            }
            // Read first: the press on OK is no double click of the one before.
            QTest::lastMouseTimestamp += 2000;
            okAt = ok->mapToGlobal(ok->rect().center());
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, box->mapFromGlobal(okAt));
            okPressed = QTest::lastMouseTimestamp - QTest::mouseDoubleClickInterval;
        });
        poll.start(5);
    }
    QTimer poll;
    QStringList seen;
    bool plain = true;
    int okPressed = 0; // the time and place of the last press on OK
    QPoint okAt;
};

// The desktop's double-click interval while it lives.
struct DesktopDoubleClickInterval {
    explicit DesktopDoubleClickInterval(int ms)
    {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(ms);
    }
    ~DesktopDoubleClickInterval()
    {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(-1);
    }
    DesktopDoubleClickInterval(const DesktopDoubleClickInterval &) = delete;
    DesktopDoubleClickInterval &operator=(const DesktopDoubleClickInterval &) = delete;
};

struct Shown {
    Shown() { form.show(); }
    Form1 form;
};

// Shown at a desktop double-click interval.
struct ShownAtInterval {
    explicit ShownAtInterval(int ms) : desktop(ms) { form.show(); }
    DesktopDoubleClickInterval desktop;
    Form1 form;
};

} // namespace

class Form1Test : public QObject {
    Q_OBJECT

private slots:
    // Caption, colours, line width, fill, client area, controls' design values.
    void designValues();
    // Label1: full width, top third; Label2: along the bottom, full width, 495 twips.
    void layout_data();
    void layout();
    // Presses on Label1 and on the surface while idle, by button.
    void pressWhileIdle_data();
    void pressWhileIdle();
    // Two presses of one button that Qt makes a double click: within about
    // 0.4 s the second is no press, unless a disc awaits a response; later
    // it is a press, however long the desktop's interval.
    void doubleClickIsOnePress_data();
    void doubleClickIsOnePress();
    // A habitual double click on a red disc whose second press lands while
    // the wrong-colour message is open: one false reaction, one message.
    void doubleClickOnARedDisc_data();
    void doubleClickOnARedDisc();
    // A press on Label2 while the results show does nothing.
    void pressOnLabel2DoesNothing();
    // While a message is open, presses on the window and the start text
    // reach nothing.
    void pressesWhileMessageOpen();
    // An open message takes the keyboard back when the window is
    // activated, and Return, Space and Escape confirm it as OK does.
    void messageKeepsTheKeyboard_data();
    void messageKeepsTheKeyboard();
    // In a low window the labels overlap; Label2, created after Label1,
    // lies on top there and takes the press.
    void overlappingLabels_data();
    void overlappingLabels();
    // The real timers bring a disc and close its window: colour and radius on screen.
    void timersDriveADisc();
    // 25 white bars of the sorted results, standing on Label2's top edge.
    void resultChart();
    // The whole result text fits Label2 at the design size, and shows.
    void resultTextFits();
    // The chart, or a disc during a test, looks as before after the window
    // is made smaller and then restored.
    void drawingsBackAfterShrinkAndRestore_data();
    void drawingsBackAfterShrinkAndRestore();
};

void Form1Test::designValues()
{
    Shown s;
    Form1 &f = s.form;
    QCOMPARE(f.windowTitle(), QString("Zappomat"));
    QCOMPARE(f.size(), QSize(792, 573));
    QCOMPARE(f.SurfaceWidth(), 11880.0f);
    QCOMPARE(f.SurfaceHeight(), 8595.0f);
    QCOMPARE(f.LineWidth(), 5);
    QCOMPARE(f.FillColour(), Red);
    QCOMPARE(f.Test.State.TrialIndex, -1);
    QCOMPARE(f.Timer1.Period(), 0);
    QCOMPARE(f.Timer2.Period(), 0);
    QVERIFY(f.Timer1.Active() && f.Timer2.Active());
    QCOMPARE(f.Label1.text(), QString::fromStdString(StartText));
    QVERIFY(f.Label1.isVisible());
    QVERIFY(!f.Label2.isVisible());
    QCOMPARE(f.Label2.text(), QString("Label2"));
    for (const LabelWidget *l : {&f.Label1, &f.Label2}) {
        QVERIFY(l->wordWrap());
        QVERIFY(l->autoFillBackground());
        QCOMPARE(l->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(l->palette().color(QPalette::Window), QColor(Qt::black));
        QVERIFY(l->font().bold());
    }
    QCOMPARE(f.Label1.font().pointSizeF(), 12.0);
    QCOMPARE(f.Label2.font().pointSizeF(), 9.75);
    QCOMPARE(f.Label1.font().families().first(), QString("Arial Black"));
    QCOMPARE(f.Label2.font().families().first(), QString("Tahoma"));
    const QImage shot = Shot(f);
    QCOMPARE(At(shot, 400, 400), Black);
}

void Form1Test::layout_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<float>("unitsWide");
    QTest::addColumn<float>("unitsHigh");
    QTest::newRow("design") << QSize(792, 573) << 11880.0f << 8595.0f;
    QTest::newRow("taller") << QSize(792, 900) << 11880.0f << 13500.0f;
    QTest::newRow("wider") << QSize(1200, 573) << 18000.0f << 8595.0f;
    QTest::newRow("low") << QSize(792, 40) << 11880.0f << 1000.0f;
    QTest::newRow("narrow") << QSize(50, 573) << 1000.0f << 8595.0f;
    QTest::newRow("tiny") << QSize(1, 1) << 1000.0f << 1000.0f;
    QTest::newRow("back from tiny") << QSize(792, 573) << 11880.0f << 8595.0f;
}

void Form1Test::layout()
{
    QFETCH(QSize, client);
    QFETCH(float, unitsWide);
    QFETCH(float, unitsHigh);
    Shown s;
    Form1 &f = s.form;
    f.resize(1, 1);
    f.resize(client);

    QCOMPARE(f.SurfaceWidth(), unitsWide);
    QCOMPARE(f.SurfaceHeight(), unitsHigh);
    QCOMPARE(f.Label1.Left(), 0.0f);
    QCOMPARE(f.Label1.Top(), 0.0f);
    QCOMPARE(f.Label1.Width(), unitsWide);
    QCOMPARE(f.Label1.Height(), unitsHigh / 3);
    QCOMPARE(f.Label2.Left(), 0.0f);
    QCOMPARE(f.Label2.Width(), unitsWide);
    // Label2 keeps 495 twips, 33 pixels, in whatever unit the axis has.
    QCOMPARE(f.UnitsToPixelsY(f.Label2.Height()), 33.0);
    QCOMPARE(f.Label2.Top(), unitsHigh - f.Label2.Height());
    QCOMPARE(Pixels(f.Label2).bottom(), client.height() - 1);
    QCOMPARE(Pixels(f.Label1).width(), client.width());
    if (client == QSize(792, 573)) {
        QCOMPARE(f.Label1.Height(), 2865.0f);
        QCOMPARE(f.Label2.Top(), 8100.0f);
        QCOMPARE(f.Label2.Height(), 495.0f);
        QCOMPARE(Pixels(f.Label1), QRect(0, 0, 792, 191));
        QCOMPARE(Pixels(f.Label2), QRect(0, 540, 792, 33));
    }
}

void Form1Test::pressWhileIdle_data()
{
    QTest::addColumn<bool>("onLabel1");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("trialIndex");
    QTest::addColumn<bool>("discrimination");
    QTest::newRow("Label1, left") << true << Qt::LeftButton << 0 << false;
    QTest::newRow("Label1, right") << true << Qt::RightButton << 0 << true;
    QTest::newRow("Label1, middle") << true << Qt::MiddleButton << -1 << false;
    QTest::newRow("surface, left") << false << Qt::LeftButton << 0 << false;
    QTest::newRow("surface, right") << false << Qt::RightButton << 0 << true;
    QTest::newRow("surface, middle") << false << Qt::MiddleButton << -1 << false;
}

void Form1Test::pressWhileIdle()
{
    QFETCH(bool, onLabel1);
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, trialIndex);
    QFETCH(bool, discrimination);
    Shown s;
    Form1 &f = s.form;
    if (onLabel1)
        QTest::mouseClick(&f.Label1, button, {}, QPoint(300, 100));
    else
        QTest::mouseClick(&f, button, {}, QPoint(400, 400));

    QCOMPARE(int(f.Test.State.TrialIndex), trialIndex);
    QCOMPARE(f.Test.State.DiscriminationMode, discrimination);
    QCOMPARE(f.Label1.isVisible(), trialIndex < 0);
    QCOMPARE(f.Test.State.FalseReactions, 0);
    QCOMPARE(f.Timer1.Period() > 0, trialIndex == 0);
}

void Form1Test::doubleClickIsOnePress_data()
{
    // The desktop's interval; before the pair: idle, a test waiting for its
    // disc, a disc shown, a premature press (message) or the third false
    // reaction (abort) whose message's OK takes the first press, or the
    // results in a window so low that the labels overlap.
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QPoint>("first");     // OkSpot: on the message's OK
    QTest::addColumn<QPoint>("second");    // OkSpot: where the OK was
    QTest::addColumn<int>("gap");          // ms from the first press to the second
    QTest::addColumn<bool>("discBetween"); // the next disc shows between the presses
    QTest::addColumn<int>("trialIndex");
    QTest::addColumn<int>("falseReactions");
    QTest::addColumn<QStringList>("messages");
    const QString premature = "zappomat|Zu früh reagiert! Falschreaktion 1. Testabbruch bei 3!";
    const QString abort = "zappomat|3 falsche Reaktionen. Test wird abgebrochen!";
    const QPoint startText(300, 100), window(400, 400), disc(396, 286);
    // In the low window Label2 lies on top from y 7 on, Label1 alone above.
    const QPoint label2(400, 9), label1(400, 5);
    QTest::newRow("start text while idle: starts, no message")
        << 400 << "idle" << startText << startText << 100 << false << 0 << 0 << QStringList{};
    QTest::newRow("surface while idle: starts, no message")
        << 400 << "idle" << window << window << 100 << false << 0 << 0 << QStringList{};
    QTest::newRow("no disc: one premature press")
        << 400 << "waiting" << window << window << 100 << false << 0 << 1 << QStringList{premature};
    QTest::newRow("disc: one response, nothing premature")
        << 400 << "disc" << disc << disc << 100 << false << 1 << 0 << QStringList{};
    QTest::newRow("a disc shows between the presses: the second answers it")
        << 400 << "disc" << disc << disc << 100 << true << 2 << 0 << QStringList{};
    QTest::newRow("1.6 s interval, start text: starts, no message")
        << 1600 << "idle" << startText << startText << 300 << false << 0 << 0 << QStringList{};
    QTest::newRow("1.6 s interval, start text, then 0.6 s later: premature")
        << 1600 << "idle" << startText << startText << 600 << false << 0 << 1
        << QStringList{premature};
    QTest::newRow("1.6 s interval, a disc answered, the next 1.45 s later: answered")
        << 1600 << "disc" << disc << disc << 1450 << true << 2 << 0 << QStringList{};
    QTest::newRow("1.6 s interval, a disc answered, 1.3 s later: premature")
        << 1600 << "disc" << disc << disc << 1300 << false << 1 << 1 << QStringList{premature};
    QTest::newRow("1.6 s interval, OK, then the window there: one press, on OK")
        << 1600 << "message" << OkSpot << OkSpot << 100 << false << 0 << 1
        << QStringList{premature};
    QTest::newRow("1.6 s interval, OK of the abort, then the window there: one press, on OK")
        << 1600 << "abort" << OkSpot << OkSpot << 100 << false << -1 << 3 << QStringList{abort};
    QTest::newRow("1.6 s interval, OK of the abort, the window there 0.7 s later: starts")
        << 1600 << "abort" << OkSpot << OkSpot << 700 << false << 0 << 0 << QStringList{abort};
    QTest::newRow("1.6 s interval, Label2, then the start text: nothing")
        << 1600 << "results" << label2 << label1 << 100 << false << -1 << 0 << QStringList{};
    QTest::newRow("1.6 s interval, Label2, the start text 0.7 s later: starts")
        << 1600 << "results" << label2 << label1 << 700 << false << 0 << 0 << QStringList{};
}

void Form1Test::doubleClickIsOnePress()
{
    QFETCH(int, interval);
    QFETCH(QString, before);
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(int, gap);
    QFETCH(bool, discBetween);
    QFETCH(int, trialIndex);
    QFETCH(int, falseReactions);
    QFETCH(QStringList, messages);
    ShownAtInterval s(interval);
    Form1 &f = s.form;
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    if (before == "results") {
        FinishWith(f, ResultList{});
        f.resize(792, 40);
    } else if (before != "idle") {
        f.Test.StartTest(1);
    }
    if (before == "disc")
        f.Test.OnStimulusTimer();
    if (before == "abort")
        f.Test.State.FalseReactions = 2;

    // Through the windows, so that Qt itself makes the pair a double click.
    MessageWatcher watcher(first == OkSpot);
    int pressed = 0; // the first press's time
    if (first == OkSpot) {
        // A premature press opens the message.
        QTest::mousePress(f.windowHandle(), Qt::LeftButton, {}, QPoint(400, 400));
        pressed = watcher.okPressed;
        second = f.mapFromGlobal(watcher.okAt);
    } else {
        QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, first);
        pressed = QTest::lastMouseTimestamp - QTest::mouseDoubleClickInterval;
    }
    if (discBetween)
        f.Test.OnStimulusTimer();
    QTest::lastMouseTimestamp = pressed + gap - 1; // the next press comes 1 ms on
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, second);
    QCoreApplication::processEvents();

    QCOMPARE(int(f.Test.State.TrialIndex), trialIndex);
    QCOMPARE(int(f.Test.State.FalseReactions), falseReactions);
    QCOMPARE(watcher.seen, messages);
    QVERIFY(watcher.plain);
    QCOMPARE(f.Label1.isVisible(), trialIndex < 0);
    QVERIFY(!f.Test.State.AwaitingResponse);
    QCOMPARE(f.Timer1.Period() > 0, trialIndex >= 0);
    // Each result a press's, none the missed disc's 500.
    for (int i = 0; i < trialIndex; ++i)
        QVERIFY(f.Test.State.Results[i] < MissValue);
}

void Form1Test::doubleClickOnARedDisc_data()
{
    QTest::addColumn<int>("interval"); // the desktop's
    QTest::addColumn<int>("gap");      // ms from the first press to the second
    QTest::newRow("400 ms interval, 100 ms") << 400 << 100;
    QTest::newRow("1.6 s interval, 100 ms") << 1600 << 100;
    QTest::newRow("1.6 s interval, 300 ms") << 1600 << 300;
}

void Form1Test::doubleClickOnARedDisc()
{
    QFETCH(int, interval);
    QFETCH(int, gap);
    ShownAtInterval s(interval);
    Form1 &f = s.form;
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.Test.StartTest(2);
    f.Test.OnStimulusTimer();
    f.SetFillColour(Red);
    const QPoint disc(396, 286);
    const int pressed = QTest::lastMouseTimestamp + 10000; // apart from any press before
    QStringList seen;
    QMessageBox *first = nullptr;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (!box || !box->isVisible() || box == first)
                continue;
            seen << box->text();
            if (first) {
                box->button(QMessageBox::Ok)->click();
                continue;
            }
            // Queued, so that this poll goes on inside any message it opens.
            first = box;
            QTimer::singleShot(0, [&] {
                QTest::lastMouseTimestamp = pressed + gap - 1;
                QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, disc);
                first->button(QMessageBox::Ok)->click();
            });
        }
    });
    poll.start(5);
    QTest::lastMouseTimestamp = pressed - 1;
    QTest::mousePress(f.windowHandle(), Qt::LeftButton, {}, disc);
    QTest::mouseRelease(f.windowHandle(), Qt::LeftButton, {}, disc);
    QCoreApplication::processEvents();

    QCOMPARE(seen, QStringList{QString::fromStdString(WrongColourMessage(1))});
    QCOMPARE(int(f.Test.State.FalseReactions), 1);
    QCOMPARE(int(f.Test.State.TrialIndex), 0);
    QVERIFY(!f.Test.State.AwaitingResponse);
    QVERIFY(f.Timer1.Period() > 0 && f.Timer1.Active());
}

void Form1Test::pressesWhileMessageOpen()
{
    Shown s;
    Form1 &f = s.form;
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.Test.StartTest(1);
    f.Label1.setVisible(true); // as it is while the abort message shows
    QStringList seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox *box = ShownMessage();
        if (!box)
            return;
        seen << box->text();
        // Apart, so that Qt makes no double click of them.
        QTest::lastMouseTimestamp += 2000;
        QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, QPoint(400, 400));
        QTest::lastMouseTimestamp += 2000;
        QTest::mouseClick(f.windowHandle(), Qt::RightButton, {}, QPoint(100, 20));
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, QPoint(400, 400)); // premature
    QCOMPARE(seen, QStringList{QString::fromStdString(PrematureMessage(1))});
    QCOMPARE(int(f.Test.State.FalseReactions), 1);
    QCOMPARE(int(f.Test.State.TrialIndex), 0);
    QVERIFY(!f.Test.State.DiscriminationMode);
}

void Form1Test::messageKeepsTheKeyboard_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("Return") << Qt::Key_Return;
    QTest::newRow("Enter") << Qt::Key_Enter;
    QTest::newRow("Space") << Qt::Key_Space;
    QTest::newRow("Escape") << Qt::Key_Escape;
}

void Form1Test::messageKeepsTheKeyboard()
{
    QFETCH(Qt::Key, key);
    Shown s;
    Form1 &f = s.form;
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.Test.StartTest(1);
    QStringList seen;
    QString failure;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMessageBox *box = ShownMessage();
        if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        poll.stop();
        seen << box->text();
        // A click on the window activates it, as Qt does on a bare X server.
        // (Here every window is activated as it shows: the box's own
        // activation is seen on a real display only.)
        f.activateWindow();
        QCoreApplication::processEvents();
        if (QGuiApplication::focusWindow() != box->windowHandle())
            failure = "the box did not take the keyboard back from the window";
        QTest::keyClick(QGuiApplication::focusWindow(), key);
        if (box->isVisible()) {
            failure += " / the key left the box open";
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(5);
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, QPoint(400, 400)); // premature
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(seen, QStringList{QString::fromStdString(PrematureMessage(1))});
    QCOMPARE(int(f.Test.State.FalseReactions), 1);
    QVERIFY(f.Timer1.Period() > 0 && f.Timer1.Active());
}

void Form1Test::pressOnLabel2DoesNothing()
{
    Shown s;
    Form1 &f = s.form;
    ResultList r;
    r.fill(300);
    FinishWith(f, r);
    QVERIFY(f.Label2.isVisible());
    const QString text = f.Label2.text();
    for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        QTest::mouseClick(&f.Label2, b, {}, QPoint(10, 10));
    QCOMPARE(f.Test.State.TrialIndex, -1);
    QVERIFY(f.Label2.isVisible());
    QVERIFY(f.Label1.isVisible());
    QCOMPARE(f.Label2.text(), text);

    QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(f.Test.State.TrialIndex, 0);
    QVERIFY(!f.Label2.isVisible());
}

void Form1Test::overlappingLabels_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("trialIndex");
    QTest::newRow("Label1 alone: starts a test") << 3 << 0;
    QTest::newRow("both: Label2 on top, nothing happens") << 10 << -1;
    QTest::newRow("Label2 alone: nothing happens") << 30 << -1;
}

void Form1Test::overlappingLabels()
{
    QFETCH(int, y);
    QFETCH(int, trialIndex);
    Shown s;
    Form1 &f = s.form;
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    ResultList r;
    r.fill(300);
    FinishWith(f, r);
    // 40 px high: Label1 is a third of it, Label2 keeps its 33 px.
    f.resize(792, 40);
    QCOMPARE(Pixels(f.Label1), QRect(0, 0, 792, 13));
    QCOMPARE(Pixels(f.Label2), QRect(0, 7, 792, 33));

    // Through the window, so that Qt finds the control under the press.
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, QPoint(400, y));
    QCOMPARE(int(f.Test.State.TrialIndex), trialIndex);
    QCOMPARE(f.Label2.isVisible(), trialIndex < 0);
}

void Form1Test::timersDriveADisc()
{
    Shown s;
    Form1 &f = s.form;
    QTest::mouseClick(&f.Label1, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_VERIFY_WITH_TIMEOUT(f.Test.State.AwaitingResponse, 6000);
    const QImage shot = Shot(f);
    const int cx = 396, cy = 286;
    QCOMPARE(At(shot, cx, cy), Red);
    // Radius (8595 - 50) x 11880 / (8595 + 11880) / 2 twips, less half the 5 px outline.
    const double radius = (8595.0 - 50) * f.WindowWidth() / (f.WindowHeight() + f.WindowWidth()) / 2
                          / Twips;
    int right = cx;
    while (At(shot, right + 1, cy) == Red)
        ++right;
    QVERIFY2(qAbs(right - cx - (radius - 2.5)) <= 1.5, qPrintable(QString::number(right - cx)));
    QCOMPARE(At(shot, int(cx + radius + 3), cy), Black);

    // Nobody presses: the response window closes and 500 is stored.
    QTRY_VERIFY_WITH_TIMEOUT(!f.Test.State.AwaitingResponse, 2000);
    QCOMPARE(f.Test.State.TrialIndex, 1);
    QCOMPARE(f.Test.State.Results[0], 500);
    QCOMPARE(At(Shot(f), cx, cy), Black);
}

void Form1Test::resultChart()
{
    Shown s;
    Form1 &f = s.form;
    ResultList r;
    for (int i = 0; i < 25; ++i)
        r[i] = static_cast<std::int16_t>(480 - 9 * i); // sorted: 264 .. 480
    FinishWith(f, r);
    const QImage shot = Shot(f);
    const int top = Pixels(f.Label2).top();
    QCOMPARE(top, 540);
    for (int i = 0; i < 25; ++i) {
        const double x = (0.5 + i) * f.WindowWidth() / 26 / Twips;
        const int column = int(x);
        const double length = (264 + 9 * i) * 10 / Twips;
        QCOMPARE(At(shot, column, top - 1), White);
        QCOMPARE(At(shot, column, int(top - length + 2)), White);
        QCOMPARE(At(shot, column, int(top - length - 2)), Black);
        int width = 0;
        for (int dx = -6; dx <= 6; ++dx) {
            if (At(shot, column + dx, top - 10) == White)
                ++width;
        }
        QCOMPARE(width, 5);
    }
    // The label covers the chart below its top edge.
    QCOMPARE(At(shot, 15, top + 30), Black);
}

void Form1Test::resultTextFits()
{
    Shown s;
    Form1 &f = s.form;
    ResultList r;
    for (int i = 0; i < 25; ++i)
        r[i] = static_cast<std::int16_t>(888 + i % 2); // wide digits, three each
    FinishWith(f, r);
    SortResults(r);
    const QString text = f.Label2.text();
    QCOMPARE(text,
             QString::fromStdString(ResultText(r, QLocale::system().decimalPoint().toStdString())));
    const QStringList lines = text.split("\r\n");
    QCOMPARE(lines.size(), 2);

    const QFontMetrics metrics(f.Label2.font());
    QVERIFY2(metrics.horizontalAdvance(lines[0]) <= f.Label2.width(),
             qPrintable(QString("first line needs %1 px of %2 in %3")
                            .arg(metrics.horizontalAdvance(lines[0]))
                            .arg(f.Label2.width())
                            .arg(QFontInfo(f.Label2.font()).family())));
    QVERIFY(2 * metrics.lineSpacing() <= f.Label2.height());

    // Both lines show: white text in the label's upper and lower half.
    const QImage label = f.Label2.grab().toImage().convertToFormat(QImage::Format_RGB32);
    auto inkIn = [&](int y0, int y1) {
        int ink = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < label.width(); ++x) {
                if ((label.pixel(x, y) & 0xFFFFFF) != 0)
                    ++ink;
            }
        }
        return ink;
    };
    const int half = metrics.lineSpacing();
    QVERIFY(inkIn(0, half) > 0);
    QVERIFY(inkIn(half, label.height()) > 0);
}

void Form1Test::drawingsBackAfterShrinkAndRestore_data()
{
    QTest::addColumn<bool>("chart");
    QTest::addColumn<QSize>("smaller");
    QTest::newRow("chart, 400 x 300") << true << QSize(400, 300);
    QTest::newRow("chart, 792 x 40") << true << QSize(792, 40);
    QTest::newRow("disc, 300 x 200") << false << QSize(300, 200);
}

void Form1Test::drawingsBackAfterShrinkAndRestore()
{
    QFETCH(bool, chart);
    QFETCH(QSize, smaller);
    Shown s;
    Form1 &f = s.form;
    if (chart) {
        ResultList r;
        for (int i = 0; i < 25; ++i)
            r[i] = static_cast<std::int16_t>(200 + 12 * i);
        FinishWith(f, r);
    } else {
        f.Test.StartTest(1);
        f.Test.OnStimulusTimer();
    }
    const QImage before = Shot(f);
    QCOMPARE(At(before, chart ? 5 : 396, chart ? 530 : 286), chart ? Black : Red);
    f.resize(smaller);
    f.resize(792, 573);
    QCOMPARE(Shot(f), before);
}

QTEST_MAIN(Form1Test)
#include "tst_form1.moc"
